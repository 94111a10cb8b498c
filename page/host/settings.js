// The page's build settings. tools/bundle-page.mjs writes this object into the
// built page from the build's environment (VORLIXA_RANK_API for rankApi); the
// values here are the defaults: no ranking service, so no request is made.
(function (root) {
  'use strict';
  const ns = root.gameHost || (root.gameHost = {});
  ns.settings = Object.freeze({ rankApi: '' });
})(typeof window !== 'undefined' ? window : globalThis);
