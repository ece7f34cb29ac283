import { describe, expect, it } from 'vitest';
import { REGLAGES_CAISSE_DEFAUT } from './catalogue';
import type { LignePanier } from './panier';
import { construireVenteEnFile, donneesTicketEnregistre, donneesTicketVente, numeroProvisoire, type Encaissement } from './vente';

describe('numeroProvisoire', () => {
  it.each([
    ['3f2a9c1e-7b4d-4e2f-9a10-bc12de34ab56', 'PROVISOIRE-34AB56'],
    ['ab-c', 'PROVISOIRE-ABC'],
    ['----', 'PROVISOIRE-000000'],
  ])('%s → %s', (reference, attendu) => {
    expect(numeroProvisoire(reference)).toBe(attendu);
  });
});

const lignes: LignePanier[] = [
  { productId: 'a', productName: 'Jus', unit: 'verre', quantity: 2, unitPrice: 1500, available: 9 },
  {
    productId: 'b',
    productName: 'Bière',
    unit: 'bouteille',
    quantity: 1,
    unitPrice: 2750,
    available: 9,
    packagingId: 'k',
    packagingLabel: 'Pack',
    packagingContent: 6,
    optionIds: [],
    lineLabel: 'Bière fraîche',
    note: 'glaçons',
  },
];

const encaissement: Encaissement = {
  reference: '3f2a9c1e-7b4d-4e2f-9a10-bc12de34ab56',
  maintenant: new Date('2026-12-14T09:07:00.000Z'),
  organizationId: 'org-1',
  lignes,
  moyen: 'cash',
  recu: 5000,
  totaux: { sousTotal: 5750, remise: 1000, total: 4750 },
  clientId: null,
  nomLibre: '  Awa ',
  note: '   ',
  priceListId: 'happy',
};

describe('construireVenteEnFile', () => {
  it('builds the record with its fields in their stored order', () => {
    const vente = construireVenteEnFile(encaissement);
    expect(JSON.stringify(vente)).toBe(
      JSON.stringify({
        reference: '3f2a9c1e-7b4d-4e2f-9a10-bc12de34ab56',
        creeLe: '2026-12-14T09:07:00.000Z',
        numeroProvisoire: 'PROVISOIRE-34AB56',
        organizationId: 'org-1',
        lignes: [
          { productId: 'a', productName: 'Jus', unit: 'verre', quantity: 2, unitPrice: 1500 },
          {
            productId: 'b',
            productName: 'Bière',
            unit: 'bouteille',
            quantity: 1,
            unitPrice: 2750,
            packagingId: 'k',
            packagingLabel: 'Pack',
            packagingContent: 6,
            lineLabel: 'Bière fraîche',
            note: 'glaçons',
          },
        ],
        paymentMethod: 'cash',
        amountPaid: 5000,
        discount: 1000,
        clientId: null,
        customerName: 'Awa',
        note: null,
        subtotal: 5750,
        total: 4750,
        priceListId: 'happy',
        statut: 'en_attente',
        tentatives: 0,
        motif: null,
      }),
    );
  });

  it('drops the free name for a chosen client and the received cash for other methods', () => {
    const vente = construireVenteEnFile({ ...encaissement, moyen: 'card', clientId: 'c1', priceListId: null, organizationId: null });
    expect([vente.amountPaid, vente.customerName, vente.clientId, vente.organizationId, 'priceListId' in vente]).toEqual([
      0,
      null,
      'c1',
      null,
      false,
    ]);
  });
});

describe('ticket data', () => {
  it('prints a counter sale with the note in the label and the change', () => {
    const vente = construireVenteEnFile(encaissement);
    const d = donneesTicketVente({ commerce: 'Ada', reglages: REGLAGES_CAISSE_DEFAUT, vente, numero: vente.numeroProvisoire, nomClient: null, nomTarif: 'Happy' });
    expect(d.lignes[1]).toMatchObject({ lineLabel: 'Bière fraîche — glaçons', lineTotal: 2750, packagingLabel: 'Pack' });
    expect([d.montantPaye, d.monnaie, d.client, d.total]).toEqual([5000, 250, 'Awa', 4750]);
    const credit = donneesTicketVente({
      commerce: 'Ada',
      reglages: REGLAGES_CAISSE_DEFAUT,
      vente: { ...vente, paymentMethod: 'credit', amountPaid: 0 },
      numero: '12',
      totalService: 4700,
      nomClient: 'Ets Mba',
      nomTarif: null,
    });
    expect([credit.montantPaye, credit.monnaie, credit.total, credit.client]).toEqual([0, 0, 4700, 'Ets Mba']);
  });

  it('reads a recorded sale with packaging counts and prices', () => {
    const d = donneesTicketEnregistre(
      {
        id: 's',
        receipt_number: 'T-9',
        status: 'completed',
        subtotal: 11000,
        discount: 0,
        total: 11000,
        payment_method: 'card',
        amount_paid: 11000,
        change_due: 0,
        customer_name: 'Awa',
        sold_at: '2026-12-14T09:07:00Z',
        note: null,
        price_list_label: null,
        client: null,
        items: [
          {
            product_name: 'Bière',
            line_label: null,
            unit: 'bouteille',
            quantity: 12,
            unit_price: 916.67,
            total_value: 11000,
            packaging_label: 'Pack',
            packaging_content: 6,
            packaging_count: 2,
            packaging_unit_price: 5500,
          },
        ],
      },
      'Ada',
      REGLAGES_CAISSE_DEFAUT,
    );
    expect(d.lignes[0]).toMatchObject({ quantity: 2, unitPrice: 5500, lineTotal: 11000 });
    expect(d.client).toBe('Awa');
  });
});
