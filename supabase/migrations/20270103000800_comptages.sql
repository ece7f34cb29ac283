-- Stock counts: one open count per workspace, a line per counted product holding the stock of
-- that moment, then applied (each product set to its count) unless the stock moved meanwhile for
-- a product the caller did not accept, or abandoned.

create unique index stock_counts_un_ouvert on public.stock_counts ((coalesce(organization_id, user_id))) where status = 'open';

-- The open count a call names, its workspace checked with the caller's right to count.
create function interne.comptage_ouvert(p_count_id uuid) returns public.stock_counts
language plpgsql volatile set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_comptage public.stock_counts;
begin
  select * into v_comptage from public.stock_counts where id = p_count_id for update;
  if not found then raise exception 'Comptage introuvable.'; end if;
  if v_comptage.organization_id is null and v_comptage.user_id <> v_uid then
    raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.';
  end if;
  perform interne.exiger_gestion_stock(v_comptage.organization_id, interne.role_espace(v_comptage.organization_id),
    'Votre rôle ne permet pas de compter le stock.');
  if v_comptage.status <> 'open' then raise exception 'Ce comptage n''est plus ouvert.'; end if;
  return v_comptage;
end
$$;

create function public.open_stock_count(p_org uuid default null, p_warehouse_id uuid default null, p_label text default null,
  p_category_id uuid default null) returns uuid
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_entrepot uuid;
  v_categorie uuid;
  v_id uuid;
begin
  perform interne.exiger_gestion_stock(p_org, interne.role_espace(p_org), 'Votre rôle ne permet pas de compter le stock.');
  if exists (select 1 from public.stock_counts c where interne.dans_espace(c.organization_id, c.user_id, p_org, v_uid) and c.status = 'open') then
    raise exception 'Un comptage est déjà en cours dans cet espace.';
  end if;
  v_entrepot := interne.entrepot_appel(p_org, p_warehouse_id, 'Choisissez l''entrepôt à compter.');
  if p_category_id is not null then
    select c.id into v_categorie from public.categories c where c.id = p_category_id and interne.dans_espace(c.organization_id, c.user_id, p_org, v_uid);
    if not found then raise exception 'Catégorie introuvable.'; end if;
  end if;
  begin
    insert into public.stock_counts (organization_id, user_id, warehouse_id, category_id, label)
    values (p_org, v_uid, v_entrepot, v_categorie, nullif(btrim(p_label), ''))
    returning id into v_id;
  exception when unique_violation then
    raise exception 'Un comptage est déjà en cours dans cet espace.';
  end;
  return v_id;
end
$$;

create function public.save_stock_count_line(p_count_id uuid, p_product_id uuid, p_counted numeric) returns numeric
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_comptage public.stock_counts := interne.comptage_ouvert(p_count_id);
  v_produit public.products;
  v_theorique numeric;
begin
  v_produit := interne.produit_suivi(v_comptage.organization_id, (select auth.uid()), p_product_id);
  if p_counted < 0 then raise exception 'La quantité ne peut pas être négative.'; end if;
  v_theorique := interne.quantite_en(v_produit.id, v_comptage.warehouse_id);
  update public.stock_count_lines set theoretical_quantity = v_theorique, counted_quantity = p_counted, counted_at = interne.maintenant()
  where count_id = v_comptage.id and product_id = v_produit.id;
  if not found then
    insert into public.stock_count_lines (organization_id, user_id, count_id, product_id, theoretical_quantity, counted_quantity)
    values (v_comptage.organization_id, (select auth.uid()), v_comptage.id, v_produit.id, v_theorique, p_counted);
  end if;
  return trim_scale(v_theorique);
end
$$;

create function public.delete_stock_count_line(p_count_id uuid, p_product_id uuid) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_comptage public.stock_counts := interne.comptage_ouvert(p_count_id);
begin
  delete from public.stock_count_lines where count_id = v_comptage.id and product_id = p_product_id;
end
$$;

create function public.cancel_stock_count(p_count_id uuid) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_comptage public.stock_counts := interne.comptage_ouvert(p_count_id);
begin
  update public.stock_counts set status = 'cancelled', closed_at = interne.maintenant() where id = v_comptage.id;
end
$$;

create function public.apply_stock_count(p_count_id uuid, p_produits_acceptes jsonb default null) returns jsonb
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_comptage public.stock_counts := interne.comptage_ouvert(p_count_id);
  v_acceptes uuid[] := array(select (x #>> '{}')::uuid from jsonb_array_elements(
    case when jsonb_typeof(p_produits_acceptes) = 'array' then p_produits_acceptes else '[]' end) x);
  v_divergences jsonb;
  v_lignes integer;
  l record;
  v_ecart numeric;
begin
  select count(*) into v_lignes from public.stock_count_lines where count_id = v_comptage.id;
  if v_lignes = 0 then raise exception 'Aucune ligne comptée à appliquer.'; end if;
  -- The stock rows stay locked from here to the end: nothing moves between the check and the apply.
  select coalesce(jsonb_agg(jsonb_build_object('product_id', d.product_id, 'theorique', trim_scale(d.theoretical_quantity),
           'actuel', trim_scale(d.actuel), 'compte', trim_scale(d.counted_quantity)) order by d.product_id), '[]')
    into v_divergences
  from (select cl.product_id, cl.theoretical_quantity, cl.counted_quantity, interne.quantite_en(cl.product_id, v_comptage.warehouse_id) as actuel
        from public.stock_count_lines cl where cl.count_id = v_comptage.id order by cl.product_id) d
  where d.actuel <> d.theoretical_quantity and not d.product_id = any(v_acceptes);
  if jsonb_array_length(v_divergences) > 0 then
    return jsonb_build_object('status', 'divergence', 'lignes', v_divergences);
  end if;
  for l in select * from public.stock_count_lines where count_id = v_comptage.id order by product_id loop
    v_ecart := trim_scale(round(l.counted_quantity - interne.quantite_en(l.product_id, v_comptage.warehouse_id), 3));
    if v_ecart <> 0 then
      perform interne.mouvement_stock(v_comptage.organization_id, (select auth.uid()), l.product_id, v_comptage.warehouse_id, v_ecart,
        'inventory', v_comptage.id);
    end if;
  end loop;
  update public.stock_counts set status = 'applied', closed_at = interne.maintenant() where id = v_comptage.id;
  return jsonb_build_object('status', 'applied', 'lignes', v_lignes);
end
$$;

revoke execute on function
  public.open_stock_count(uuid, uuid, text, uuid), public.save_stock_count_line(uuid, uuid, numeric),
  public.delete_stock_count_line(uuid, uuid), public.cancel_stock_count(uuid), public.apply_stock_count(uuid, jsonb)
from public, anon;
grant execute on function
  public.open_stock_count(uuid, uuid, text, uuid), public.save_stock_count_line(uuid, uuid, numeric),
  public.delete_stock_count_line(uuid, uuid), public.cancel_stock_count(uuid), public.apply_stock_count(uuid, jsonb)
to authenticated, service_role;
revoke execute on all functions in schema interne from public;
