-- The service's tables: a workspace's rows carry its organisation, or only their user for the
-- personal space. Money in numeric, quantities to the thousandth in numeric.

create table public.profiles (
  id uuid not null primary key references auth.users (id) on delete cascade,
  full_name text,
  avatar_url text,
  created_at timestamptz default interne.maintenant() not null,
  updated_at timestamptz default interne.maintenant()
);

create table public.organizations (
  id uuid default gen_random_uuid() not null primary key,
  name text not null,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz default interne.maintenant() not null
);

create table public.organization_members (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references public.profiles (id),
  role text default 'employee' not null,
  created_at timestamptz default interne.maintenant() not null,
  unique nulls not distinct (organization_id, user_id),
  check (role in ('owner', 'admin', 'manager', 'stock_manager', 'courier', 'sales', 'support', 'employee', 'cashier'))
);

create index on public.organization_members (organization_id);

create table public.organization_invitations (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  role text default 'cashier' not null,
  token uuid default gen_random_uuid(),
  created_by uuid,
  created_at timestamptz default interne.maintenant() not null,
  accepted_at timestamptz,
  check (organization_id is not null or user_id is not null),
  check (role in ('owner', 'admin', 'manager', 'stock_manager', 'courier', 'sales', 'support', 'employee', 'cashier'))
);

create index on public.organization_invitations (organization_id);

create index on public.organization_invitations (user_id);

create table public.business_profiles (
  id uuid default gen_random_uuid() not null primary key,
  user_id uuid references auth.users (id),
  business_name text,
  industry text,
  main_product_type text,
  activity_type text,
  custom_settings jsonb default '{}'::jsonb,
  created_at timestamptz default interne.maintenant() not null,
  unique (user_id)
);

create index on public.business_profiles (user_id);

create table public.platform_admins (
  user_id uuid not null primary key references auth.users (id) on delete cascade,
  created_at timestamptz default interne.maintenant() not null
);

create table public.workspace_settings (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  currency_code text default 'XAF',
  timezone text default 'Africa/Libreville',
  predicted_rupture_days integer default 7,
  dormant_stock_days integer default 30,
  driver_tracking_enabled boolean default false,
  custom_settings jsonb default '{}'::jsonb,
  updated_at timestamptz default interne.maintenant(),
  check (organization_id is not null or user_id is not null)
);

create index on public.workspace_settings (organization_id);

create index on public.workspace_settings (user_id);

create table public.pos_settings (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  receipt_header text default '',
  receipt_footer text default '',
  vat_rate numeric default 0,
  payment_methods jsonb default '["cash","mobile_money","card","credit"]'::jsonb,
  max_discount_percent numeric default 0,
  require_client_for_credit boolean default true,
  default_float numeric default 0,
  ticket_prefix text default '',
  cashier_can_void boolean default false,
  cashier_can_discount boolean default false,
  check (organization_id is not null or user_id is not null)
);

create index on public.pos_settings (organization_id);

create index on public.pos_settings (user_id);

create table public.menu_price_lists (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  code text not null,
  name text not null,
  percent_delta numeric default 0,
  active_weekdays jsonb default '[]'::jsonb,
  active_from text,
  active_to text,
  is_default boolean default false,
  is_active boolean default true,
  sort_order integer default 0,
  check (organization_id is not null or user_id is not null)
);

create index on public.menu_price_lists (organization_id);

create index on public.menu_price_lists (user_id);

create table public.categories (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  name text not null,
  prep_zone_id uuid,
  course text,
  check (organization_id is not null or user_id is not null)
);

create index on public.categories (organization_id);

create index on public.categories (user_id);

create table public.products (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  category_id uuid references public.categories (id) on delete set null,
  name text not null,
  unit text default 'unité',
  sku text,
  barcode text,
  unit_price numeric default 0 not null,
  cost_price numeric,
  average_cost numeric,
  minimum_quantity numeric default 0,
  tracks_stock boolean default true,
  tracks_lots boolean default false,
  is_active boolean default true,
  image_url text,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null),
  check (unit_price >= 0)
);

create index on public.products (organization_id);

create index on public.products (user_id);

create table public.menu_prices (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid references public.products (id) on delete cascade,
  price_list_id uuid references public.menu_price_lists (id) on delete cascade,
  price numeric,
  unique (product_id, price_list_id),
  check (organization_id is not null or user_id is not null),
  check (price >= 0)
);

create index on public.menu_prices (organization_id);

create index on public.menu_prices (user_id);

create table public.warehouses (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  name text not null,
  is_default boolean default false,
  is_active boolean default true,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.warehouses (organization_id);

create index on public.warehouses (user_id);

create table public.product_packagings (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid references public.products (id) on delete cascade,
  label text not null,
  content_quantity numeric,
  purchase_price numeric,
  sale_price numeric,
  is_sellable boolean default true,
  barcode text,
  is_active boolean default true,
  position integer default 0,
  check (organization_id is not null or user_id is not null),
  check (content_quantity > 0)
);

create index on public.product_packagings (organization_id);

create index on public.product_packagings (user_id);

create table public.menu_option_groups (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid references public.products (id) on delete cascade,
  name text not null,
  selection_kind text default 'one' not null,
  min_select integer default 0,
  max_select integer,
  stock_effect text default 'add' not null,
  position integer default 0,
  check (organization_id is not null or user_id is not null),
  check (selection_kind in ('one', 'many')),
  check (stock_effect in ('multiply', 'add')),
  check (min_select >= 0),
  check (max_select is null or max_select >= 1)
);

create index on public.menu_option_groups (organization_id);

create index on public.menu_option_groups (user_id);

create table public.menu_options (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  group_id uuid references public.menu_option_groups (id) on delete cascade,
  name text not null,
  price_delta numeric default 0 not null,
  is_default boolean default false,
  linked_product_id uuid,
  quantity_factor numeric default 1 not null,
  position integer default 0,
  check (organization_id is not null or user_id is not null),
  check (quantity_factor >= 0)
);

create index on public.menu_options (organization_id);

create index on public.menu_options (user_id);

create table public.stocks (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid references public.products (id),
  warehouse_id uuid references public.warehouses (id),
  current_quantity numeric default 0 not null,
  updated_at timestamptz default interne.maintenant(),
  unique nulls not distinct (product_id, warehouse_id),
  check (organization_id is not null or user_id is not null)
);

create index on public.stocks (organization_id);

create index on public.stocks (user_id);

create table public.stock_movements (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid,
  warehouse_id uuid,
  quantity numeric not null,
  kind text not null,
  reference_id uuid,
  note text,
  created_by uuid,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.stock_movements (organization_id);

create index on public.stock_movements (user_id);

create table public.inventory_settings (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  default_warehouse_id uuid,
  low_stock_threshold integer default 5,
  consignment_duration_days integer default 30,
  allow_negative_stock boolean default false,
  stock_valuation_method text default 'weighted_average',
  require_transfer_approval boolean default false,
  expiry_alert_days integer default 30,
  check (organization_id is not null or user_id is not null)
);

create index on public.inventory_settings (organization_id);

create index on public.inventory_settings (user_id);

create table public.notification_settings (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  low_stock_enabled boolean default true,
  predicted_rupture_enabled boolean default true,
  dormant_stock_enabled boolean default true,
  check (organization_id is not null or user_id is not null)
);

create index on public.notification_settings (organization_id);

create index on public.notification_settings (user_id);

create table public.clients (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  name text not null,
  phone text,
  credit_limit numeric,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.clients (organization_id);

create index on public.clients (user_id);

create table public.cash_register_sessions (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  warehouse_id uuid references public.warehouses (id),
  code text not null,
  status text default 'open' not null,
  opening_float numeric default 0 not null,
  sale_count integer default 0 not null,
  receipt_seq integer default 0 not null,
  closing_counted numeric,
  expected_cash numeric,
  variance numeric,
  totals jsonb,
  note text,
  opened_at timestamptz default interne.maintenant(),
  closed_at timestamptz,
  check (organization_id is not null or user_id is not null),
  check (status in ('open', 'closed')),
  check (opening_float >= 0),
  check (closing_counted is null or closing_counted >= 0),
  check (receipt_seq >= 0)
);

create index on public.cash_register_sessions (organization_id);

create index on public.cash_register_sessions (user_id);

create table public.client_payments (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  client_id uuid references public.clients (id),
  amount numeric not null,
  method text not null,
  note text,
  pos_sale_id uuid,
  session_id uuid references public.cash_register_sessions (id),
  paid_at timestamptz default interne.maintenant(),
  cancelled_at timestamptz,
  cancelled_by uuid,
  cancel_reason text,
  created_by uuid,
  check (organization_id is not null or user_id is not null),
  check (amount > 0),
  check (method in ('cash', 'mobile_money', 'card', 'transfer'))
);

create index on public.client_payments (organization_id);

create index on public.client_payments (user_id);

create table public.pos_sales (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  session_id uuid references public.cash_register_sessions (id),
  warehouse_id uuid,
  client_id uuid references public.clients (id),
  client_reference text not null,
  receipt_number text not null,
  status text default 'completed' not null,
  subtotal numeric not null,
  discount numeric default 0,
  total numeric not null,
  payment_method text not null,
  amount_paid numeric default 0,
  change_due numeric default 0,
  customer_name text,
  note text,
  sold_at timestamptz default interne.maintenant(),
  recorded_at timestamptz default interne.maintenant(),
  voided_at timestamptz,
  voided_by uuid,
  void_reason text,
  price_list_id uuid,
  price_list_label text,
  unique (client_reference),
  unique (session_id, receipt_number),
  check (organization_id is not null or user_id is not null),
  check (status in ('completed', 'voided')),
  check (payment_method in ('cash', 'mobile_money', 'card', 'credit')),
  check (subtotal >= 0),
  check (discount >= 0 and discount <= subtotal),
  check (total >= 0),
  check (amount_paid >= 0),
  check (change_due >= 0)
);

create index on public.pos_sales (organization_id);

create index on public.pos_sales (user_id);

create table public.pos_sale_items (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  sale_id uuid references public.pos_sales (id) on delete cascade,
  product_id uuid references public.products (id),
  product_name text,
  line_label text,
  unit text,
  quantity numeric not null,
  unit_price numeric not null,
  total_value numeric,
  packaging_id uuid,
  packaging_label text,
  packaging_content numeric,
  packaging_count numeric,
  packaging_unit_price numeric,
  option_ids jsonb,
  note text,
  position integer default 0,
  check (organization_id is not null or user_id is not null),
  check (quantity > 0),
  check (unit_price >= 0)
);

create index on public.pos_sale_items (organization_id);

create index on public.pos_sale_items (user_id);

create table public.stock_counts (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  warehouse_id uuid references public.warehouses (id),
  category_id uuid references public.categories (id),
  label text not null,
  status text default 'open' not null,
  opened_at timestamptz default interne.maintenant(),
  closed_at timestamptz,
  check (organization_id is not null or user_id is not null),
  check (status in ('open', 'applied', 'cancelled'))
);

create index on public.stock_counts (organization_id);

create index on public.stock_counts (user_id);

create table public.stock_count_lines (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  count_id uuid references public.stock_counts (id) on delete cascade,
  product_id uuid references public.products (id),
  theoretical_quantity numeric,
  counted_quantity numeric,
  counted_at timestamptz default interne.maintenant(),
  check (organization_id is not null or user_id is not null)
);

create index on public.stock_count_lines (organization_id);

create index on public.stock_count_lines (user_id);

create table public.suppliers (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  name text not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.suppliers (organization_id);

create index on public.suppliers (user_id);

create table public.purchase_orders (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  supplier_id uuid references public.suppliers (id),
  warehouse_id uuid references public.warehouses (id),
  reference text,
  status text default 'draft' not null,
  expected_at date,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.purchase_orders (organization_id);

create index on public.purchase_orders (user_id);

create table public.purchase_order_lines (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  order_id uuid references public.purchase_orders (id) on delete cascade,
  product_id uuid,
  product_name text,
  quantity_ordered numeric,
  quantity_received numeric default 0,
  unit_cost numeric,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.purchase_order_lines (organization_id);

create index on public.purchase_order_lines (user_id);

create table public.lots (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid references public.products (id),
  warehouse_id uuid references public.warehouses (id),
  lot_number text,
  expires_on date,
  quantity numeric default 0 not null,
  received_at timestamptz default interne.maintenant(),
  check (organization_id is not null or user_id is not null)
);

create index on public.lots (organization_id);

create index on public.lots (user_id);

create table public.supplies (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  product_id uuid references public.products (id),
  warehouse_id uuid references public.warehouses (id),
  supplier_id uuid references public.suppliers (id),
  supplier_name text,
  quantity numeric not null,
  unit_price numeric not null,
  packaging_id uuid,
  packaging_count numeric,
  packaging_price numeric,
  lot_id uuid references public.lots (id),
  purchase_order_id uuid references public.purchase_orders (id),
  created_by uuid,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null)
);

create index on public.supplies (organization_id);

create index on public.supplies (user_id);

create table public.backup_settings (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  frequency text default 'off',
  retention integer default 5,
  last_run_at timestamptz,
  check (organization_id is not null or user_id is not null),
  check (retention >= 1)
);

create index on public.backup_settings (organization_id);

create index on public.backup_settings (user_id);

create table public.backups (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  created_at timestamptz default interne.maintenant() not null,
  origin text,
  scope_label text,
  size_bytes integer,
  counts jsonb,
  document jsonb,
  check (organization_id is not null or user_id is not null)
);

create index on public.backups (organization_id);

create index on public.backups (user_id);

create table public.poste_accueil_dispositions (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  disposition jsonb,
  updated_at timestamptz default interne.maintenant(),
  unique nulls not distinct (user_id, organization_id),
  check (organization_id is not null or user_id is not null)
);

create index on public.poste_accueil_dispositions (organization_id);

create index on public.poste_accueil_dispositions (user_id);

create table public.resto_rooms (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  name text not null,
  position integer default 0,
  is_active boolean default true,
  check (organization_id is not null or user_id is not null)
);

create index on public.resto_rooms (organization_id);

create index on public.resto_rooms (user_id);

create table public.resto_tables (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  room_id uuid references public.resto_rooms (id),
  label text not null,
  seats integer default 4,
  position_x numeric default 0,
  position_y numeric default 0,
  is_active boolean default true,
  check (organization_id is not null or user_id is not null)
);

create index on public.resto_tables (organization_id);

create index on public.resto_tables (user_id);

create table public.resto_orders (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  code text not null,
  table_id uuid references public.resto_tables (id),
  warehouse_id uuid,
  status text default 'ouverte' not null,
  guest_count integer,
  customer_name text,
  client_id uuid,
  note text,
  bill_requested_at timestamptz,
  opened_at timestamptz default interne.maintenant(),
  closed_at timestamptz,
  cancel_reason text,
  price_list_id uuid,
  merged_into_id uuid,
  check (organization_id is not null or user_id is not null),
  check (status in ('ouverte', 'reglee', 'annulee', 'fusionnee'))
);

create index on public.resto_orders (organization_id);

create index on public.resto_orders (user_id);

create table public.resto_order_lines (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  order_id uuid references public.resto_orders (id) on delete cascade,
  product_id uuid,
  product_name text,
  line_label text,
  options jsonb default '[]'::jsonb,
  unit text,
  quantity numeric not null,
  unit_price numeric not null,
  total_value numeric,
  status text default 'saisie' not null,
  note text,
  course text default 'plat',
  zone_id uuid,
  sent_at timestamptz,
  cancelled_at timestamptz,
  cancel_reason text,
  paid_sale_id uuid references public.pos_sales (id) on delete set null,
  split_from_line_id uuid,
  created_at timestamptz default interne.maintenant() not null,
  check (organization_id is not null or user_id is not null),
  check (status in ('saisie', 'envoyee', 'servie', 'annulee', 'offerte', 'perdue')),
  check (quantity > 0),
  check (course in ('entree', 'plat', 'dessert', 'boisson'))
);

create index on public.resto_order_lines (organization_id);

create index on public.resto_order_lines (user_id);

create table public.resto_prep_zones (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  name text not null,
  code text not null,
  sort_order integer default 0,
  is_default boolean default false,
  is_active boolean default true,
  warn_after_minutes integer default 10,
  late_after_minutes integer default 20,
  check (organization_id is not null or user_id is not null)
);

create index on public.resto_prep_zones (organization_id);

create index on public.resto_prep_zones (user_id);

create table public.resto_prep_tickets (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  order_id uuid references public.resto_orders (id) on delete cascade,
  zone_id uuid references public.resto_prep_zones (id),
  sequence integer default 1,
  course text default 'plat',
  status text default 'sent' not null,
  note text,
  created_at timestamptz default interne.maintenant() not null,
  sent_at timestamptz,
  started_at timestamptz,
  ready_at timestamptz,
  served_at timestamptz,
  cancel_reason text,
  check (organization_id is not null or user_id is not null),
  check (status in ('hold', 'sent', 'in_progress', 'ready', 'served', 'cancelled')),
  check (course in ('entree', 'plat', 'dessert', 'boisson'))
);

create index on public.resto_prep_tickets (organization_id);

create index on public.resto_prep_tickets (user_id);

create table public.resto_prep_ticket_items (
  id uuid default gen_random_uuid() not null primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid references auth.users (id),
  ticket_id uuid references public.resto_prep_tickets (id) on delete cascade,
  line_id uuid references public.resto_order_lines (id),
  label text not null,
  quantity numeric not null,
  unit text,
  note text,
  position integer default 0,
  check (organization_id is not null or user_id is not null)
);

create index on public.resto_prep_ticket_items (organization_id);

create index on public.resto_prep_ticket_items (user_id);

alter table public.categories add foreign key (prep_zone_id) references public.resto_prep_zones (id) on delete set null;

create index on public.organization_members (organization_id);

create index on public.organization_members (user_id);

create index on public.cash_register_sessions (warehouse_id);

create index on public.pos_sales (client_id);

create index on public.pos_sales (session_id);

create index on public.pos_sale_items (sale_id);

create index on public.pos_sale_items (product_id);

create index on public.products (category_id);

create index on public.product_packagings (product_id);

create index on public.menu_option_groups (product_id);

create index on public.menu_options (group_id);

create index on public.menu_prices (product_id);

create index on public.menu_prices (price_list_id);

create index on public.stocks (product_id);

create index on public.stocks (warehouse_id);

create index on public.client_payments (client_id);

create index on public.client_payments (session_id);

create index on public.stock_counts (warehouse_id);

create index on public.stock_counts (category_id);

create index on public.stock_count_lines (count_id);

create index on public.stock_count_lines (product_id);

create index on public.purchase_orders (supplier_id);

create index on public.purchase_order_lines (order_id);

create index on public.purchase_orders (warehouse_id);

create index on public.lots (product_id);

create index on public.lots (warehouse_id);

create index on public.supplies (product_id);

create index on public.supplies (warehouse_id);

create index on public.supplies (supplier_id);

create index on public.supplies (lot_id);

create index on public.supplies (purchase_order_id);

create index on public.resto_tables (room_id);

create index on public.resto_orders (table_id);

create index on public.resto_order_lines (order_id);

create index on public.resto_prep_tickets (order_id);

create index on public.resto_prep_tickets (zone_id);

create index on public.resto_prep_ticket_items (ticket_id);

create index on public.resto_prep_ticket_items (line_id);

create index on public.resto_order_lines (paid_sale_id);

create index on public.categories (prep_zone_id);
