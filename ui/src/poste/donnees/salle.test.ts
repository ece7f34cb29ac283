import { describe, expect, it } from 'vitest';
import { lireDetail, lireEtatEnvoi, lirePlan } from './salle';
import { lireTableau } from './passe';

describe('table service answers', () => {
  it('reads numbers sent as text and falls back on unknown statuses and courses', () => {
    const d = lireDetail({
      order: { id: 'o1', code: 'A-0001', status: 'perdue', waiter_name: '', guest_count: '4' },
      lines: [
        { id: 'l1', product_name: 'Ndolé', quantity: '2', unit_price: '5000', total_value: '10000.00', status: 'servie', paid_sale_id: null },
        { id: 'l2', product_name: 'Castel', quantity: 1, unit_price: 800, total_value: 800, status: 'bizarre' },
        { product_name: 'sans id' },
      ],
    });
    expect([d.order.status, d.order.waiterName, d.order.guestCount]).toEqual(['annulee', 'Serveur', 4]);
    expect(d.lines.map((l) => [l.id, l.quantity, l.totalValue, l.status])).toEqual([['l1', 2, 10000, 'servie'], ['l2', 1, 800, 'annulee']]);

    const t = lireTableau({
      zones: [{ id: 'z1', name: 'Cuisine', code: 'cuisine', is_active: true }, { id: 'z2', name: 'Ancienne', is_active: false }],
      counts: { sent: '3' },
      tickets: [{ id: 't1', zone_id: 'z1', course: 'apéritif', status: 'perdu', sequence: '2', items: [{ id: 'i', label: 'Ndolé', quantity: '1', cancelled: true }] }],
    });
    expect(t.zones.map((z) => [z.id, z.warnAfterMinutes, z.lateAfterMinutes])).toEqual([['z1', 10, 20]]);
    expect([t.counts.sent, t.counts.ready]).toEqual([3, 0]);
    expect(t.tickets.map((b) => [b.course, b.status, b.sequence, b.items[0]!.cancelled])).toEqual([['plat', 'cancelled', 2, true]]);

    const e = lireEtatEnvoi({ lines: [{ line_id: 'l1', label: 'Ndolé', quantity: 1, in_kitchen: 'oui', zone_id: null, course: 'dessert' }] });
    expect(e.lines.map((l) => [l.inKitchen, l.zoneId, l.course])).toEqual([[false, null, 'dessert']]);

    const p = lirePlan({ rooms: [{ id: 'r1', name: 'Salle', is_active: null }], tables: [{ id: 't1', room_id: 'r1', label: 'T1', position_x: '120' }], orders: [{ id: 'o1', remaining: '1500.5' }] });
    expect([p.rooms[0]!.isActive, p.tables[0]!.positionX, p.orders[0]!.remaining, p.orders[0]!.waiterName]).toEqual([true, 120, 1500.5, 'Serveur']);
  });
});
