// The hub's one list of the feature extension classes the view list may name.
#include "game/core/game_state/hub/view_extension_classes.h"

#include <memory>

#include "game/core/game_state/hidden_objects/hos_view_extension.h"
#include "game/core/game_state/minigames/bqueue_minigame_view_extension.h"
#include "game/core/game_state/minigames/buttons_minigame_view_extension.h"
#include "game/core/game_state/minigames/chains_minigame_view_extension.h"
#include "game/core/game_state/minigames/circle_minigame_view_extension.h"
#include "game/core/game_state/minigames/color_minigame_view_extension.h"
#include "game/core/game_state/minigames/comb_puzzle_minigame_view_extension.h"
#include "game/core/game_state/minigames/comb_slider_minigame_view_extension.h"
#include "game/core/game_state/minigames/key_minigame_view_extension.h"
#include "game/core/game_state/minigames/paires_minigame_view_extension.h"
#include "game/core/game_state/minigames/puzzle_minigame_view_extension.h"
#include "game/core/game_state/minigames/queue_minigame_view_extension.h"
#include "game/core/game_state/minigames/right_place_minigame_view_extension.h"
#include "game/core/game_state/minigames/rotation_mini_game_view_extension.h"
#include "game/core/game_state/minigames/rpaires_minigame_view_extension.h"
#include "game/core/game_state/minigames/rpuzzle_minigame_view_extension.h"
#include "game/core/game_state/minigames/slider_minigame_view_extension.h"
#include "game/core/game_state/minigames/super_swap_minigame_view_extension.h"
#include "game/core/game_state/minigames/swap_type_minigame_view_extension.h"
#include "game/core/game_state/views/view_factory.h"

namespace HOG {
namespace {

// Links class names held as text to functions that build the view extensions, so the view factory
// can be asked for one by name. One template supplies the makers: each instantiation builds its
// class with no arguments and returns it as the base type, which gives them all the same
// signature. Registration hands over only a name and a function address, so no extension is built
// until a maker is called. The caller of a maker owns the new extension.
template <class T>
std::unique_ptr<IViewExtension> make() {
    return std::make_unique<T>();
}

}  // namespace

// Each key is written out apart from its class, and the compiler does not check that the two
// agree. Renaming a class therefore must not change its string, or the old name is no longer
// registered. A new extension class needs its header included above and a line here.
void registerViewExtensionClasses() {
    // Taking the address of make<T> instantiates it, so this compiles only if the class can be
    // built without arguments and converts to IViewExtension.
    ViewFactory::registerExtensionMaker("HOSViewExtension", &make<HOSViewExtension>);
    ViewFactory::registerExtensionMaker("BQueueMinigameViewExtension", &make<BQueueMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("ButtonsMinigameViewExtension", &make<ButtonsMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("ColorMinigameViewExtension", &make<ColorMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("PairesMinigameViewExtension", &make<PairesMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("CombSliderMinigameViewExtension", &make<CombSliderMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("KeyMinigameViewExtension", &make<KeyMinigameViewExtension>);
    // RPaires and Paires are separate classes with separate keys, as are RPuzzle and Puzzle, and
    // BQueue and Queue. Since the makers share one type, a mixed-up pair would still compile.
    ViewFactory::registerExtensionMaker("RPairesMinigameViewExtension", &make<RPairesMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("ChainsMinigameViewExtension", &make<ChainsMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("CircleMinigameViewExtension", &make<CircleMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("CombPuzzleMinigameViewExtension", &make<CombPuzzleMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("PuzzleMinigameViewExtension", &make<PuzzleMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("QueueMinigameViewExtension", &make<QueueMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("RightPlaceMinigameViewExtension", &make<RightPlaceMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("RPuzzleMinigameViewExtension", &make<RPuzzleMinigameViewExtension>);
    // This key has a capital G in MiniGame, unlike the other minigame keys; the same name written
    // with Minigame would be a different string.
    ViewFactory::registerExtensionMaker("RotationMiniGameViewExtension", &make<RotationMiniGameViewExtension>);
    ViewFactory::registerExtensionMaker("SliderMinigameViewExtension", &make<SliderMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("SuperSwapMinigameViewExtension", &make<SuperSwapMinigameViewExtension>);
    ViewFactory::registerExtensionMaker("SwapTypeMinigameViewExtension", &make<SwapTypeMinigameViewExtension>);
}

}  // namespace HOG
