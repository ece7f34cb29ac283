-- The tables the till's windows follow live (room, bill, kitchen pass, stock beside a bill). They
-- keep the default replica identity: a deletion carries the row's key only, and reaches every
-- channel of its table.
alter publication supabase_realtime add table
  public.resto_tables, public.resto_orders, public.resto_order_lines, public.resto_prep_tickets, public.stocks;
