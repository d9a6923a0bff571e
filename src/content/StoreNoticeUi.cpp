/*
 * Builds the store notice under the UI root: a StoreNotice on a holder that stays active, given
 * the hidden banner to show, its text and its showing time.
 */
#include "content/StoreNoticeUi.h"

#include "content/SceneData.h"
#include "content/UiParts.h"
#include "presentation/StoreNotice.h"

namespace tv {

using namespace uiparts;

void buildStoreNotice(Scene& scene, const SceneData& data) {
  GameObject& root = scene.requireIncludingInactive("UI Root");
  // Over everything, an advert included: it is short, and a tap puts it away.
  GameObject& holder = panel(scene, "storeNotice", &root);
  holder.getComponent<Panel>()->depth = 50;
  auto& notice = holder.addComponent<StoreNotice>();
  notice.showSeconds = data.storeNoticeSeconds;

  GameObject& banner = panel(scene, "storeNoticeBanner", &holder, {0, 278, 0}, 0.0f);
  banner.getComponent<Widget>()->pinTop = true;
  // A tap sends storeNoticeClose to the object named storeNotice, the holder above, so the two
  // names must stay equal.
  GameObject& body = button(scene, "storeNoticeBody", &banner, Vec3(0.0f), {1160, 140},
                            "storeNotice", "storeNoticeClose", {Color(0.1f, 0.13f, 0.2f, 0.96f)});
  body.getComponent<Button>()->cornerRadius = 22.0f;
  Label& text = textLabel(scene, "storeNoticeText", &body, Vec3(0.0f), "", 28,
                          Color(1.0f, 0.93f, 0.75f, 1.0f), 1100);
  // Only the banner is hidden; an inactive holder would take its StoreNotice component down with
  // it.
  banner.setActive(false);
  notice.panel = &banner;
  notice.text = &text.gameObject();
}

}  // namespace tv
