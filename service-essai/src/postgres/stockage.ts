// Stored objects on PostgreSQL: their rows in storage.objects, written and read as the caller so
// that the buckets' policies decide; their bytes beside them in storage.contenus, which no client
// role reaches (a Supabase project keeps them in its object store).
import { ErreurService } from '../erreurs.ts';
import type { Objets } from '../stockage.ts';
import type { AdaptateurPg } from './adaptateur.ts';

const refus = (e: unknown, code: string) => e instanceof ErreurService && e.code === code;

export function objetsPg(pg: AdaptateurPg): Objets {
  return {
    async seauExiste(seau) {
      return (await pg.proprietaire('select 1 from storage.buckets where id = $1', [seau])).length > 0;
    },
    async lire(userId, seau, nom) {
      return pg.enTantQue(userId, async (c) => {
        const o = await c.query<{ id: string; type: string | null; maj: Date }>(
          `select id, metadata->>'mimetype' type, updated_at maj from storage.objects where bucket_id = $1 and name = $2`, [seau, nom]);
        if (!o.rows.length) return null;
        await c.query('set local role none');
        const b = await c.query<{ octets: Buffer }>('select octets from storage.contenus where objet_id = $1', [o.rows[0].id]);
        if (!b.rows.length) return null;
        return { type: o.rows[0].type ?? 'application/octet-stream', octets: b.rows[0].octets, maj: o.rows[0].maj.toISOString() };
      });
    },
    async ecrire(userId, seau, nom, objet, ecraser) {
      const meta = JSON.stringify({ mimetype: objet.type, size: objet.octets.length });
      try {
        await pg.enTantQue(userId, async (c) => {
          const { rows } = await c.query<{ id: string }>(`insert into storage.objects (bucket_id, name, owner, metadata) values ($1, $2, $3, $4::jsonb)
            ${ecraser ? 'on conflict (bucket_id, name) do update set metadata = excluded.metadata, owner = excluded.owner, updated_at = excluded.updated_at' : ''}
            returning id`, [seau, nom, userId, meta]);
          await c.query('set local role none');
          await c.query(`insert into storage.contenus (objet_id, octets) values ($1, $2)
            on conflict (objet_id) do update set octets = excluded.octets`, [rows[0].id, objet.octets]);
        });
        return 'ecrit';
      } catch (e) {
        if (refus(e, '42501')) return 'refuse';
        if (refus(e, '23505')) return 'existe';
        throw e;
      }
    },
    async retirer(userId, seau, noms) {
      const { rows } = await pg.enTantQue(userId, (c) => c.query<{ name: string; owner: string | null; id: string; maj: Date; type: string | null; taille: number | null }>(
        `delete from storage.objects where bucket_id = $1 and name = any($2::text[])
         returning name, owner, id, updated_at maj, metadata->>'mimetype' type, (metadata->>'size')::int taille`, [seau, noms]));
      return rows.map((r) => ({ name: r.name, owner: r.owner, id: r.id, maj: r.maj.toISOString(), type: r.type ?? 'application/octet-stream', taille: r.taille ?? 0 }));
    },
  };
}
