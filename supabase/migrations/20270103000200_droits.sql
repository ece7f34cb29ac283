-- Who may read and write which rows. A workspace's rows are its organisation members' (whatever
-- their role: the roles' rights are checked by the functions that change money and stock), or
-- their user's alone in the personal space. Anonymous requests read nothing.

create schema if not exists interne;
revoke all on schema interne from public;
grant usage on schema interne to authenticated, service_role;

-- The caller's role in an organisation (null when not a member). SECURITY DEFINER so that the
-- policies of organization_members do not call themselves.
create function interne.role_dans(p_org uuid) returns text
language sql stable security definer set search_path = '' as $$
  select m.role from public.organization_members m
  where m.organization_id = p_org and m.user_id = (select auth.uid())
$$;
revoke execute on function interne.role_dans(uuid) from public;
grant execute on function interne.role_dans(uuid) to authenticated, service_role;

create function interne.est_membre(p_org uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.organization_members m
    where m.organization_id = p_org and m.user_id = (select auth.uid()))
$$;
revoke execute on function interne.est_membre(uuid) from public;
grant execute on function interne.est_membre(uuid) to authenticated, service_role;

-- Whether two users share an organisation (a member's name is shown to the others).
create function interne.partage_une_organisation(p_autre uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.organization_members a
    join public.organization_members b on b.organization_id = a.organization_id
    where a.user_id = (select auth.uid()) and b.user_id = p_autre)
$$;
revoke execute on function interne.partage_une_organisation(uuid) from public;
grant execute on function interne.partage_une_organisation(uuid) to authenticated, service_role;

alter table public.profiles enable row level security;
revoke all on public.profiles from anon;
grant select, insert, update, delete on public.profiles to authenticated;
grant all on public.profiles to service_role;
create policy lire on public.profiles for select to authenticated
  using (id = (select auth.uid()) or (select interne.partage_une_organisation(id)));
create policy ecrire on public.profiles for insert to authenticated with check (id = (select auth.uid()));
create policy modifier on public.profiles for update to authenticated using (id = (select auth.uid())) with check (id = (select auth.uid()));

alter table public.organizations enable row level security;
revoke all on public.organizations from anon;
grant select, insert, update, delete on public.organizations to authenticated;
grant all on public.organizations to service_role;
create policy lire on public.organizations for select to authenticated using ((select interne.est_membre(id)));
create policy modifier on public.organizations for update to authenticated
  using ((select interne.role_dans(id)) in ('owner', 'admin')) with check ((select interne.role_dans(id)) in ('owner', 'admin'));
create policy supprimer on public.organizations for delete to authenticated using ((select interne.role_dans(id)) = 'owner');
revoke insert on public.organizations from authenticated;

alter table public.organization_members enable row level security;
revoke all on public.organization_members from anon;
revoke insert, update, delete on public.organization_members from authenticated;
grant select on public.organization_members to authenticated;
grant all on public.organization_members to service_role;
create policy lire on public.organization_members for select to authenticated using ((select interne.est_membre(organization_id)));

alter table public.organization_invitations enable row level security;
revoke all on public.organization_invitations from anon;
grant select, insert, update, delete on public.organization_invitations to authenticated;
grant all on public.organization_invitations to service_role;
create policy lire on public.organization_invitations for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ecrire on public.organization_invitations for all to authenticated
  using ((select interne.role_dans(organization_id)) in ('owner', 'admin'))
  with check ((select interne.role_dans(organization_id)) in ('owner', 'admin'));

alter table public.business_profiles enable row level security;
revoke all on public.business_profiles from anon;
grant select, insert, update, delete on public.business_profiles to authenticated;
grant all on public.business_profiles to service_role;
create policy personnel on public.business_profiles for all to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

alter table public.platform_admins enable row level security;
revoke all on public.platform_admins from anon;
grant select, insert, update, delete on public.platform_admins to authenticated;
grant all on public.platform_admins to service_role;
create policy personnel on public.platform_admins for all to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

alter table public.workspace_settings enable row level security;
revoke all on public.workspace_settings from anon;
grant select, insert, update, delete on public.workspace_settings to authenticated;
grant all on public.workspace_settings to service_role;
create policy espace on public.workspace_settings for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.pos_settings enable row level security;
revoke all on public.pos_settings from anon;
grant select, insert, update, delete on public.pos_settings to authenticated;
grant all on public.pos_settings to service_role;
create policy espace on public.pos_settings for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.menu_price_lists enable row level security;
revoke all on public.menu_price_lists from anon;
grant select, insert, update, delete on public.menu_price_lists to authenticated;
grant all on public.menu_price_lists to service_role;
create policy espace on public.menu_price_lists for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.menu_prices enable row level security;
revoke all on public.menu_prices from anon;
grant select, insert, update, delete on public.menu_prices to authenticated;
grant all on public.menu_prices to service_role;
create policy espace on public.menu_prices for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.warehouses enable row level security;
revoke all on public.warehouses from anon;
grant select, insert, update, delete on public.warehouses to authenticated;
grant all on public.warehouses to service_role;
create policy espace on public.warehouses for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.categories enable row level security;
revoke all on public.categories from anon;
grant select, insert, update, delete on public.categories to authenticated;
grant all on public.categories to service_role;
create policy espace on public.categories for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.products enable row level security;
revoke all on public.products from anon;
grant select, insert, update, delete on public.products to authenticated;
grant all on public.products to service_role;
create policy espace on public.products for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.product_packagings enable row level security;
revoke all on public.product_packagings from anon;
grant select, insert, update, delete on public.product_packagings to authenticated;
grant all on public.product_packagings to service_role;
create policy espace on public.product_packagings for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.menu_option_groups enable row level security;
revoke all on public.menu_option_groups from anon;
grant select, insert, update, delete on public.menu_option_groups to authenticated;
grant all on public.menu_option_groups to service_role;
create policy espace on public.menu_option_groups for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.menu_options enable row level security;
revoke all on public.menu_options from anon;
grant select, insert, update, delete on public.menu_options to authenticated;
grant all on public.menu_options to service_role;
create policy espace on public.menu_options for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.stocks enable row level security;
revoke all on public.stocks from anon;
grant select, insert, update, delete on public.stocks to authenticated;
grant all on public.stocks to service_role;
create policy espace on public.stocks for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.stock_movements enable row level security;
revoke all on public.stock_movements from anon;
grant select, insert, update, delete on public.stock_movements to authenticated;
grant all on public.stock_movements to service_role;
create policy espace on public.stock_movements for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.inventory_settings enable row level security;
revoke all on public.inventory_settings from anon;
grant select, insert, update, delete on public.inventory_settings to authenticated;
grant all on public.inventory_settings to service_role;
create policy espace on public.inventory_settings for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.notification_settings enable row level security;
revoke all on public.notification_settings from anon;
grant select, insert, update, delete on public.notification_settings to authenticated;
grant all on public.notification_settings to service_role;
create policy espace on public.notification_settings for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.clients enable row level security;
revoke all on public.clients from anon;
grant select, insert, update, delete on public.clients to authenticated;
grant all on public.clients to service_role;
create policy espace on public.clients for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.client_payments enable row level security;
revoke all on public.client_payments from anon;
grant select, insert, update, delete on public.client_payments to authenticated;
grant all on public.client_payments to service_role;
create policy espace on public.client_payments for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.cash_register_sessions enable row level security;
revoke all on public.cash_register_sessions from anon;
grant select, insert, update, delete on public.cash_register_sessions to authenticated;
grant all on public.cash_register_sessions to service_role;
create policy espace on public.cash_register_sessions for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.pos_sales enable row level security;
revoke all on public.pos_sales from anon;
grant select, insert, update, delete on public.pos_sales to authenticated;
grant all on public.pos_sales to service_role;
create policy espace on public.pos_sales for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.pos_sale_items enable row level security;
revoke all on public.pos_sale_items from anon;
grant select, insert, update, delete on public.pos_sale_items to authenticated;
grant all on public.pos_sale_items to service_role;
create policy espace on public.pos_sale_items for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.stock_counts enable row level security;
revoke all on public.stock_counts from anon;
grant select, insert, update, delete on public.stock_counts to authenticated;
grant all on public.stock_counts to service_role;
create policy espace on public.stock_counts for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.stock_count_lines enable row level security;
revoke all on public.stock_count_lines from anon;
grant select, insert, update, delete on public.stock_count_lines to authenticated;
grant all on public.stock_count_lines to service_role;
create policy espace on public.stock_count_lines for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.suppliers enable row level security;
revoke all on public.suppliers from anon;
grant select, insert, update, delete on public.suppliers to authenticated;
grant all on public.suppliers to service_role;
create policy espace on public.suppliers for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.purchase_orders enable row level security;
revoke all on public.purchase_orders from anon;
grant select, insert, update, delete on public.purchase_orders to authenticated;
grant all on public.purchase_orders to service_role;
create policy espace on public.purchase_orders for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.purchase_order_lines enable row level security;
revoke all on public.purchase_order_lines from anon;
grant select, insert, update, delete on public.purchase_order_lines to authenticated;
grant all on public.purchase_order_lines to service_role;
create policy espace on public.purchase_order_lines for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.lots enable row level security;
revoke all on public.lots from anon;
grant select, insert, update, delete on public.lots to authenticated;
grant all on public.lots to service_role;
create policy espace on public.lots for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.supplies enable row level security;
revoke all on public.supplies from anon;
grant select, insert, update, delete on public.supplies to authenticated;
grant all on public.supplies to service_role;
create policy espace on public.supplies for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.backup_settings enable row level security;
revoke all on public.backup_settings from anon;
grant select, insert, update, delete on public.backup_settings to authenticated;
grant all on public.backup_settings to service_role;
create policy espace on public.backup_settings for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.backups enable row level security;
revoke all on public.backups from anon;
grant select, insert, update, delete on public.backups to authenticated;
grant all on public.backups to service_role;
create policy espace on public.backups for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.poste_accueil_dispositions enable row level security;
revoke all on public.poste_accueil_dispositions from anon;
grant select, insert, update, delete on public.poste_accueil_dispositions to authenticated;
grant all on public.poste_accueil_dispositions to service_role;
create policy espace on public.poste_accueil_dispositions for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_rooms enable row level security;
revoke all on public.resto_rooms from anon;
grant select, insert, update, delete on public.resto_rooms to authenticated;
grant all on public.resto_rooms to service_role;
create policy espace on public.resto_rooms for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_tables enable row level security;
revoke all on public.resto_tables from anon;
grant select, insert, update, delete on public.resto_tables to authenticated;
grant all on public.resto_tables to service_role;
create policy espace on public.resto_tables for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_orders enable row level security;
revoke all on public.resto_orders from anon;
grant select, insert, update, delete on public.resto_orders to authenticated;
grant all on public.resto_orders to service_role;
create policy espace on public.resto_orders for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_order_lines enable row level security;
revoke all on public.resto_order_lines from anon;
grant select, insert, update, delete on public.resto_order_lines to authenticated;
grant all on public.resto_order_lines to service_role;
create policy espace on public.resto_order_lines for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_prep_zones enable row level security;
revoke all on public.resto_prep_zones from anon;
grant select, insert, update, delete on public.resto_prep_zones to authenticated;
grant all on public.resto_prep_zones to service_role;
create policy espace on public.resto_prep_zones for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_prep_tickets enable row level security;
revoke all on public.resto_prep_tickets from anon;
grant select, insert, update, delete on public.resto_prep_tickets to authenticated;
grant all on public.resto_prep_tickets to service_role;
create policy espace on public.resto_prep_tickets for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

alter table public.resto_prep_ticket_items enable row level security;
revoke all on public.resto_prep_ticket_items from anon;
grant select, insert, update, delete on public.resto_prep_ticket_items to authenticated;
grant all on public.resto_prep_ticket_items to service_role;
create policy espace on public.resto_prep_ticket_items for all to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end) with check (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

-- Platform administrators are named by the platform, never by themselves.
revoke insert, update, delete on public.platform_admins from authenticated;
