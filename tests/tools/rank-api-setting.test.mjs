// The ranking address the page build accepts from VORLIXA_RANK_API.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { checkRankApi } from '../../tools/bundle-page.mjs';

test('only an https address, or http to a loopback host, ending in the API path passes', () => {
  const cases = [
    ['', true],
    ['https://rank.example/vorlixa/api.php', true],
    ['https://rank.example:8443/games/vorlixa/api.php', true],
    ['http://127.0.0.1:17647/vorlixa/api.php', true],
    ['http://localhost/vorlixa/api.php', true],
    ['http://[::1]:8080/vorlixa/api.php', true],
    ['http://rank.example/vorlixa/api.php', false],
    ['http://192.168.1.2/vorlixa/api.php', false],
    ['https://rank.example/vorlixa/api.php?action=score', false],
    ['https://rank.example/api.php', false],
    ['https://user:pw@rank.example/vorlixa/api.php', false],
    ['https://RANK.example/vorlixa/api.php', false],
    ['javascript:alert(1)//vorlixa/api.php', false],
    ['https://rank.example/vorlixa/api.php\n', false],
  ];
  for (const [value, ok] of cases) {
    if (ok) assert.equal(checkRankApi(value), value, value);
    else assert.throws(() => checkRankApi(value), /VORLIXA_RANK_API/, value);
  }
});
