// The game hub's drawing: the view stack, close-ups through a stencil mask over the darkened views
// beneath, the transition effects around the bottom location, then the interface over it all.
#include "animationeditor/scene_node.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/services/game_view_access.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "game/core/game_state/views/view_effect.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"

namespace HOG {

size_t Game::collectViews(std::array<View*, kMaxCollectedViews>& views) const {
    QX::ScopedLock lock(mViewStackLock);
    size_t count = 0;
    for (auto view = mViewStack.rbegin(); view != mViewStack.rend() && count < kMaxCollectedViews; ++view) {
        views[count++] = *view;
        // Down to the first view that is not a close-up.
        if (!mSeams.views || mSeams.views->type(**view) != GameViewAccess::kCloseUp) break;
    }
    return count;
}

void Game::render() {
    if (mMode != kModePlay) {
        mCutScene.render();
        return;
    }
    renderViews();
    mUIMessages->render();
    if (mLoadingImage) mLoadingImage->render();
    mInGameUI->render();
    // Its window, then its arrow, over the in-game interface.
    mTutorialMessageBox->render();
}

void Game::renderViews() {
    // The open book covers the screen.
    const NotebookUI& notebook = mInGameUI->notebook();
    if (notebook.isOpened() && notebook.windowAlpha() > 0.99f) return;
    if (!mSeams.views) return;

    std::array<View*, kMaxCollectedViews> views{};
    const size_t count = collectViews(views);
    for (size_t i = count; i-- > 0;) {
        View& view = *views[i];
        if (i + 1 < count && mDimQuad) mDimQuad->render();
        if (mSeams.views->type(view) == GameViewAccess::kCloseUp)
            renderCloseUp(view);
        else
            renderLocation(view);
    }
}

void Game::renderCloseUp(View& view) {
    QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr();
    if (!renderSystem) return;
    renderSystem->clearStencil();
    renderSystem->beginStencilMask();
    if (mMaskQuad) {
        const QX::Rect rect = mSeams.views->rect(view);
        mMaskQuad->setPosition(rect.left, rect.top);
        mMaskQuad->setSize({rect.right - rect.left, rect.bottom - rect.top});
        // Placement and size reach the vertices only through the transform.
        mMaskQuad->updateTransform();
        mMaskQuad->render();
    }
    renderSystem->flush();
    renderSystem->disableStencil();
    renderSystem->restoreColorWriteMask();
    renderSystem->flush();
    renderSystem->useStencilMask();
    mSeams.views->render(view);
    renderSystem->flush();
    renderSystem->disableStencil();
    mSeams.views->renderWindow(view);
}

void Game::renderLocation(View& view) {
    for (size_t i = 0; i < mEffectCount; ++i) mEffects[i]->beginView();
    mSeams.views->render(view);
    mSeams.views->renderWindow(view);
    for (size_t i = 0; i < mEffectCount; ++i) mEffects[i]->endView();
    for (size_t i = 0; i < mEffectCount; ++i) mEffects[i]->render();
}

}  // namespace HOG
