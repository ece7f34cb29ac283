-- The tables the till's windows follow live (room, bill, kitchen pass, stock beside a bill). Their
-- old rows travel whole, so a deleted or moved row still names its workspace and only the
-- channels allowed to read it receive the change.
alter table public.resto_tables replica identity full;
alter table public.resto_orders replica identity full;
alter table public.resto_order_lines replica identity full;
alter table public.resto_prep_tickets replica identity full;
alter table public.stocks replica identity full;
alter publication supabase_realtime add table
  public.resto_tables, public.resto_orders, public.resto_order_lines, public.resto_prep_tickets, public.stocks;
