// A transition effect drawn around the bottom location of the view stack (the fades between views).
#pragma once

namespace HOG {

class ViewEffect {
public:
    virtual ~ViewEffect() = default;

    virtual void init() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void update(float dt) = 0;
    // Around the location's drawing, then the effect's own drawing over it.
    virtual void beginView() = 0;
    virtual void endView() = 0;
    virtual void render() = 0;
};

}  // namespace HOG
