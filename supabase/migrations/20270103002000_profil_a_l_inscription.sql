-- A new account gets its profile row at once, named from the sign-up's `full_name` (an empty name
-- left empty): the till reads it right after the sign-up, whoever made the account.
create function interne.profil_nouveau_compte() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  insert into public.profiles (id, full_name)
  values (new.id, nullif(btrim(coalesce(new.raw_user_meta_data->>'full_name', '')), ''))
  on conflict (id) do nothing;
  return new;
end
$$;
revoke execute on function interne.profil_nouveau_compte() from public;

create trigger profil_nouveau_compte after insert on auth.users
  for each row execute function interne.profil_nouveau_compte();
