/*
 * Keeps the combat canvas and the menu button in step with the state in g.page.detail. A choice
 * and the per-frame adaptation both end in applyDetail, and only when the call into that state
 * returns true.
 */
#include "shell/detail_control.h"

#include "base/dom.h"
#include "base/host.h"
#include "ranking/settings.h"
#include "render/detail.h"
#include "shell/loop.h"

namespace game {

namespace {
constexpr char COMBAT_CANVAS[] = "c";
constexpr char DETAIL_BUTTON[] = "menuDetail";

void showDetailSetting(Game& g) {
  setText(g.page.dom, DETAIL_BUTTON, detailButtonText(g.page.detail.setting));
}
}  // namespace

void startDetail(Game& g) {
  setDetailSetting(g.page.detail, loadDetailSetting());
  showDetailSetting(g);
  // Only the stroke cap is set here: startUp calls resize next, which sizes the backing store from
  // the level chosen above.
  host::setStrokeCap(COMBAT_CANVAS, detailStrokeCap(g.page.detail.level));
}

void applyDetail(Game& g) {
  host::setStrokeCap(COMBAT_CANVAS, detailStrokeCap(g.page.detail.level));
  sizeCombatBacking(g);
}

void chooseDetail(Game& g, DetailSetting setting) {
  if (setDetailSetting(g.page.detail, setting)) applyDetail(g);
  storeDetailSetting(setting);  // refused: the choice holds for this page only
  showDetailSetting(g);
}

void toggleDetail(Game& g) {
  chooseDetail(g, nextDetailSetting(g.page.detail.setting));
}

void detailFrame(Game& g, double t) {
  if (noteDetailFrame(g.page.detail, t, lowestDetail(g.page.density))) applyDetail(g);
}

void detailActivity(Game& g, const PageEvent& e) {
  Detail& d = g.page.detail;
  const bool window = e.target.empty();
  if (e.type == "focus" && window) setDetailActivity(d, d.visible, true);
  if (e.type == "blur" && window) setDetailActivity(d, d.visible, false);
  // Visibility and focus arrive in separate events, so each call passes the other's current value
  // back unchanged.
  if (e.type == "visibilitychange")
    setDetailActivity(d, !(e.flags & EVENT_DOCUMENT_HIDDEN), d.focused);
}

}  // namespace game
