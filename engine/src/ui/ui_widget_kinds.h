// The widget kinds the UI tables name by class, plugged into a UI manager's loader.
#pragma once

namespace QX {

class UIManager;

// Every kind below; the UI manager runs it when it is made.
void registerStandardWidgetKinds(UIManager& ui);

// "UILabel", "UISprite", "UISceneNode", "UIParticleFX".
void registerBasicWidgetKinds(UIManager& ui);
// "UIButton", "UICheckBox".
void registerButtonKinds(UIManager& ui);

}  // namespace QX
