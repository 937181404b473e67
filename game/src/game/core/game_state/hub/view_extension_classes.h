// The makers of the features' view extension classes, handed to the view factory by the hub, which
// stands above every feature.
#pragma once

namespace HOG {

// Registers every feature's extension class with the view factory; calling it again changes nothing.
void registerViewExtensionClasses();

}  // namespace HOG
