-- Each role's rights on direct writes. Every member reads their workspace; writing a table by hand
-- is for the roles whose work it is: the catalogue, settings, clients, the room's layout and the
-- backups for managers, stock for those who manage it. Money (cash sessions, sales, client
-- payments) is written by the functions alone, which check the role themselves. Bills and kitchen
-- tickets stay writable by every member: the kitchen staff move them.

-- Whether the caller may write a row of this workspace: in an organisation, with one of `p_roles`;
-- in the personal space, when it is theirs.
create function interne.peut_ecrire(p_org uuid, p_user uuid, p_roles text[]) returns boolean
language sql stable set search_path = '' as $$
  select case when p_org is not null then coalesce(interne.role_dans(p_org) = any(p_roles), false) else p_user = (select auth.uid()) end
$$;
revoke execute on function interne.peut_ecrire(uuid, uuid, text[]) from public;
grant execute on function interne.peut_ecrire(uuid, uuid, text[]) to authenticated, service_role;

drop policy espace on public.workspace_settings;
create policy lire on public.workspace_settings for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.workspace_settings for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.workspace_settings for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.workspace_settings for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.pos_settings;
create policy lire on public.pos_settings for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.pos_settings for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.pos_settings for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.pos_settings for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.menu_price_lists;
create policy lire on public.menu_price_lists for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.menu_price_lists for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.menu_price_lists for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.menu_price_lists for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.menu_prices;
create policy lire on public.menu_prices for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.menu_prices for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.menu_prices for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.menu_prices for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.warehouses;
create policy lire on public.warehouses for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.warehouses for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.warehouses for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.warehouses for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.categories;
create policy lire on public.categories for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.categories for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.categories for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.categories for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.products;
create policy lire on public.products for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.products for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.products for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.products for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.product_packagings;
create policy lire on public.product_packagings for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.product_packagings for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.product_packagings for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.product_packagings for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.menu_option_groups;
create policy lire on public.menu_option_groups for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.menu_option_groups for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.menu_option_groups for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.menu_option_groups for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.menu_options;
create policy lire on public.menu_options for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.menu_options for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.menu_options for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.menu_options for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.inventory_settings;
create policy lire on public.inventory_settings for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.inventory_settings for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.inventory_settings for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.inventory_settings for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.notification_settings;
create policy lire on public.notification_settings for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.notification_settings for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.notification_settings for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.notification_settings for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.clients;
create policy lire on public.clients for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.clients for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.clients for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.clients for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.suppliers;
create policy lire on public.suppliers for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.suppliers for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.suppliers for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.suppliers for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.resto_rooms;
create policy lire on public.resto_rooms for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.resto_rooms for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.resto_rooms for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.resto_rooms for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.resto_tables;
create policy lire on public.resto_tables for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.resto_tables for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.resto_tables for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.resto_tables for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.resto_prep_zones;
create policy lire on public.resto_prep_zones for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.resto_prep_zones for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.resto_prep_zones for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.resto_prep_zones for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.stocks;
create policy lire on public.stocks for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.stocks for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.stocks for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.stocks for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.stock_movements;
create policy lire on public.stock_movements for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.stock_movements for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.stock_movements for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.stock_movements for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.lots;
create policy lire on public.lots for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.lots for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.lots for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.lots for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.supplies;
create policy lire on public.supplies for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.supplies for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.supplies for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.supplies for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.stock_counts;
create policy lire on public.stock_counts for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.stock_counts for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.stock_counts for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.stock_counts for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.stock_count_lines;
create policy lire on public.stock_count_lines for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.stock_count_lines for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.stock_count_lines for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.stock_count_lines for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.purchase_orders;
create policy lire on public.purchase_orders for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.purchase_orders for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.purchase_orders for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.purchase_orders for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.purchase_order_lines;
create policy lire on public.purchase_order_lines for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.purchase_order_lines for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy modifier on public.purchase_order_lines for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));
create policy supprimer on public.purchase_order_lines for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager', 'stock_manager'])));

drop policy espace on public.backups;
create policy lire on public.backups for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.backups for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.backups for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.backups for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.backup_settings;
create policy lire on public.backup_settings for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
create policy ajouter on public.backup_settings for insert to authenticated with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy modifier on public.backup_settings for update to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager']))) with check ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));
create policy supprimer on public.backup_settings for delete to authenticated using ((select interne.peut_ecrire(organization_id, user_id, array['owner', 'admin', 'manager'])));

drop policy espace on public.cash_register_sessions;
create policy lire on public.cash_register_sessions for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
revoke insert, update, delete on public.cash_register_sessions from authenticated;

drop policy espace on public.pos_sales;
create policy lire on public.pos_sales for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
revoke insert, update, delete on public.pos_sales from authenticated;

drop policy espace on public.pos_sale_items;
create policy lire on public.pos_sale_items for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
revoke insert, update, delete on public.pos_sale_items from authenticated;

drop policy espace on public.client_payments;
create policy lire on public.client_payments for select to authenticated using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);
revoke insert, update, delete on public.client_payments from authenticated;

-- A member's home layout is theirs alone, in a workspace they belong to.
drop policy espace on public.poste_accueil_dispositions;
create policy siennes on public.poste_accueil_dispositions for all to authenticated
  using (user_id = (select auth.uid()) and (organization_id is null or (select interne.est_membre(organization_id))))
  with check (user_id = (select auth.uid()) and (organization_id is null or (select interne.est_membre(organization_id))));

-- Offering or losing a dish takes its goods out of stock, which a waiter may not write by hand:
-- these two run as their owner and check the role themselves.
alter function public.offrir_ligne_commande(uuid, text) security definer;
alter function public.perdre_ligne_commande(uuid, text) security definer;

-- Rows the till inserts without naming their user belong to the one inserting them.
alter table public.poste_accueil_dispositions alter column user_id set default auth.uid();
alter table public.business_profiles alter column user_id set default auth.uid();
