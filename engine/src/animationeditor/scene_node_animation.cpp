// Key-frame containers and the node animation track.
#include "animationeditor/scene_node_animation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "animationeditor/scene_node.h"
#include "base/assertion.h"
#include "base/number_conversion.h"
#include "sprite/animation.h"

namespace AE {

namespace {

[[noreturn]] void fail(const char* text, int line) { QX::assertFailed("AE", text, "scene_node_animation", line); }


float linear(float a, float b, float t) { return a * (1.0f - t) + b * t; }
QX::Vector2f linear(QX::Vector2f a, QX::Vector2f b, float t) { return QX::Animation::interpolate(a, b, t); }
QX::Color linear(QX::Color a, QX::Color b, float t) { return QX::Animation::interpolate(a, b, t); }
int linear(int a, int b, float t) {
    const int64_t k = QX::truncateToInt32(static_cast<double>(t * 1000.0f));
    return static_cast<int>(((1000 - k) * a + k * b) / 1000);
}

// The cubic Bezier segment of float keys; the weights use the coefficient of the first key.
float bezier(const SceneNodeAnimation::Key<float>& a, const SceneNodeAnimation::Key<float>& b, float t) {
    const float w1 = 1.0f - std::fabs(1.0f - a.coefficient - t);
    const float w2 = 1.0f - std::fabs(a.coefficient - t);
    const float p0 = a.value;
    const float p1 = a.bezier ? a.value + w1 * a.control : a.value;
    const float p2 = b.bezier ? b.value - w2 * b.control : b.value;
    const float p3 = b.value;
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * t * u * u * p1 + 3.0f * t * t * u * p2 + t * t * t * p3;
}

}  // namespace

// ---- containers ----

template <typename T>
SceneNodeAnimation::ValueType SceneNodeAnimation::Container<T>::type() const {
    return valueTypeOf<T>();
}

template <typename T>
void SceneNodeAnimation::Container<T>::evaluate(uint32_t keyA, uint32_t keyB, float t) {
    apply(keyA, keyB, t);
}

template <typename T>
inline void SceneNodeAnimation::Container<T>::apply(uint32_t keyA, uint32_t keyB, float t) {
    // A container bound after its track had key frames has fewer keys than the track: write nothing.
    if (keyA >= keys.size() || keyB >= keys.size()) {
#ifndef NDEBUG
        fail("Bad frameIndex specified", __LINE__);
#endif
        return;
    }
    const Key<T>& a = keys[keyA];
    const Key<T>& b = keys[keyB];
    T value;
    if (!interpolated) {
        value = a.value;
    } else if constexpr (std::is_same_v<T, float>) {
        const bool curved = (a.bezier || b.bezier) && keys.size() >= 2 && keyA != keyB;
        value = curved ? bezier(a, b, t) : linear(a.value, b.value, t);
    } else {
        value = linear(a.value, b.value, t);
    }
    for (T* target : targets) *target = value;
}

template <typename T>
void SceneNodeAnimation::Container<T>::addKey(uint32_t frame, bool noSort) {
    Key<T> k;
    k.value = keys.empty() ? T{} : keys.back().value;
    k.frame = frame;
    keys.push_back(k);
    if (!noSort) sortKeys();
}

template <typename T>
void SceneNodeAnimation::Container<T>::removeKey(uint32_t index) {
    if (index < keys.size()) keys.erase(keys.begin() + index);
    sortKeys();
}

template <typename T>
SceneNodeAnimation::Container<T>::Container(const Container& source, std::pmr::memory_resource* arena)
    : targets(arena), keys(source.keys, arena) {
    kind = valueTypeOf<T>();
    name = source.name;
    interpolated = source.interpolated;
}

template <typename T>
std::unique_ptr<SceneNodeAnimation::IContainer> SceneNodeAnimation::Container<T>::clone() const {
    return std::make_unique<Container<T>>(*this, std::pmr::get_default_resource());
}

template <typename T>
SceneNodeAnimation::IContainer* SceneNodeAnimation::Container<T>::cloneInto(std::pmr::memory_resource* arena) const {
    return std::pmr::polymorphic_allocator<>(arena).new_object<Container<T>>(*this, arena);
}

template <typename T>
bool SceneNodeAnimation::Container<T>::moveKey(uint32_t fromFrame, uint32_t toFrame) {
    for (Key<T>& k : keys) {
        if (k.frame != fromFrame) continue;
        k.frame = toFrame;
        sortKeys();
        return true;
    }
    return false;
}

template <typename T>
void SceneNodeAnimation::Container<T>::sortKeys() {
    std::sort(keys.begin(), keys.end(), [](const Key<T>& a, const Key<T>& b) { return a.frame < b.frame; });
}

template struct SceneNodeAnimation::Container<float>;
template struct SceneNodeAnimation::Container<int>;
template struct SceneNodeAnimation::Container<QX::Vector2f>;
template struct SceneNodeAnimation::Container<QX::Color>;

// ---- the track ----

// Room for the base parameters and a node kind's own in the first block.
constexpr size_t kArenaWithNested = 4096;
constexpr size_t kArenaNested = 512;

SceneNodeAnimation::SceneNodeAnimation(bool withNested) : mArena(withNested ? kArenaWithNested : kArenaNested) {
    if (withNested) {
        nested = std::make_unique<SceneNodeAnimation>(false);
        nested->bindParameter("mLerpCoeff", &blendFactor);
    }
}

SceneNodeAnimation::SceneNodeAnimation(const SceneNodeAnimation& other)
    : loop(other.loop),
      active(other.active),
      framesPerSecond(other.framesPerSecond),
      time(other.time),
      currentKeyFrame(other.currentKeyFrame),
      duration(other.duration),
      frameTime(other.frameTime),
      mArena(other.nested ? kArenaWithNested : kArenaNested),
      keyFrames(other.keyFrames),
      blendFactor(other.blendFactor) {
    containers.reserve(other.containers.size());
    for (const IContainer* c : other.containers) containers.push_back(c->cloneInto(&mArena));
    if (other.nested) {
        nested = std::make_unique<SceneNodeAnimation>(*other.nested);
        nested->bindParameter("mLerpCoeff", &blendFactor);
    }
    noteHotExtent();
}

SceneNodeAnimation::~SceneNodeAnimation() {
    for (IContainer* c : containers) std::destroy_at(c);  // their memory goes with the arena
}

void SceneNodeAnimation::update(float dt) {
    if (keyFrames.empty()) return;
    // A hint only: what it names is read below either way.
    for (size_t offset = 0; offset < mHotBytes; offset += 64) __builtin_prefetch(mHotBegin + offset);
    duration = frameToTime(keyFrames.back());
    if (active) time += dt;
    if (loop && time > duration) {
        time = duration > 0 ? time - std::trunc(time / duration) * duration : 0.0f;
    }
    int k = findKeyIndex();
    const bool beforeFirst = k < 0;
    const int last = static_cast<int>(keyFrames.size()) - 1;
    const int next = std::min(k + 1, last);
    k = std::max(k, 0);
    currentKeyFrame = keyFrames[static_cast<size_t>(k)];
    const float c = getLerpCoeff(k, beforeFirst);
    const uint32_t a = static_cast<uint32_t>(k), b = static_cast<uint32_t>(next);
    for (IContainer* container : containers) {
        switch (container->kind) {
            case ValueType::Float:
                static_cast<Container<float>*>(container)->apply(a, b, c);
                break;
            case ValueType::Int:
                static_cast<Container<int>*>(container)->apply(a, b, c);
                break;
            case ValueType::Vector2:
                static_cast<Container<QX::Vector2f>*>(container)->apply(a, b, c);
                break;
            case ValueType::Color:
                static_cast<Container<QX::Color>*>(container)->apply(a, b, c);
                break;
        }
    }
}

float SceneNodeAnimation::getDuration() const { return keyFrames.empty() ? 0.0f : frameToTime(keyFrames.back()); }

int SceneNodeAnimation::findKeyIndex() const {
    const int count = static_cast<int>(keyFrames.size());
    if (count <= 1) return 0;
    if (time < frameToTime(keyFrames[0])) return -1;
    // Key frames ascend, so their times do: the last key whose time is not after the current one.
    const auto after = std::upper_bound(keyFrames.begin(), keyFrames.end(), time,
                                        [this](float t, uint32_t frame) { return t < frameToTime(frame); });
    return static_cast<int>(after - keyFrames.begin()) - 1;
}

float SceneNodeAnimation::getLerpCoeff(int keyIndex, bool beforeFirst) {
    const size_t k = static_cast<size_t>(keyIndex);
    const float elapsed = time - frameToTime(currentKeyFrame);
    const float span = k + 1 < keyFrames.size()
                           ? static_cast<float>(keyFrames[k + 1] - keyFrames[k]) * (1.0f / framesPerSecond)
                           : 0.0f;
    float c = std::fabs(span) <= FLT_EPSILON ? 1.0f : std::min(elapsed / span, 1.0f);
    if (beforeFirst) c = 0;
    if (nested) {
        // A blend track without keys evaluates nothing: it leaves the factor at 1.
        if (nested->keyFrames.empty()) {
            blendFactor = 1.0f;
        } else {
            nested->setTime(time);
            nested->update(0);
        }
        c = std::clamp(c * blendFactor, 0.0f, 1.0f);
    }
    return c;
}

bool SceneNodeAnimation::hasKeyFrame(uint32_t frame) const { return keyFrameIndex(frame) >= 0; }

int SceneNodeAnimation::keyFrameIndex(uint32_t frame) const {
    const auto it = std::lower_bound(keyFrames.begin(), keyFrames.end(), frame);
    return it != keyFrames.end() && *it == frame ? static_cast<int>(it - keyFrames.begin()) : -1;
}

uint32_t SceneNodeAnimation::keyIndexAt(int64_t frame) const {
    const auto after = std::upper_bound(keyFrames.begin(), keyFrames.end(), frame,
                                        [](int64_t f, uint32_t key) { return f < static_cast<int64_t>(key); });
    return after == keyFrames.begin() ? 0 : static_cast<uint32_t>(after - keyFrames.begin() - 1);
}

bool SceneNodeAnimation::addKeyFrame(uint32_t frame) {
    if (hasKeyFrame(frame)) return false;
    for (IContainer* c : containers) c->addKey(frame, false);
    keyFrames.insert(std::upper_bound(keyFrames.begin(), keyFrames.end(), frame), frame);
    noteHotExtent();
    return true;
}

void SceneNodeAnimation::removeKeyFrameAt(uint32_t index) {
    if (index >= keyFrames.size()) return;
    keyFrames.erase(keyFrames.begin() + index);
    for (IContainer* c : containers) c->removeKey(index);
}

bool SceneNodeAnimation::moveKeyFrame(uint32_t from, uint32_t to) {
    const int index = keyFrameIndex(from);
    if (from == to || index < 0) return false;
    uint32_t target = to;
    while (hasKeyFrame(target)) ++target;
    keyFrames[static_cast<size_t>(index)] = target;
    for (IContainer* c : containers) c->moveKey(from, target);
    std::sort(keyFrames.begin(), keyFrames.end());
    return true;
}

SceneNodeAnimation::IContainer* SceneNodeAnimation::findContainer(const std::string& name) const {
    for (IContainer* c : containers) {
        if (c->name == name) return c;
    }
    return nullptr;
}

template <typename T>
SceneNodeAnimation::Container<T>& SceneNodeAnimation::createContainer(const std::string& name) {
    auto* created = std::pmr::polymorphic_allocator<>(&mArena).new_object<Container<T>>(&mArena);
    created->name = name;
    containers.push_back(created);
    noteHotExtent();
    return *created;
}

void SceneNodeAnimation::noteHotExtent() {
    if (containers.empty()) return;
    // The first container is the arena's first allocation: its block starts there.
    const std::byte* first = reinterpret_cast<const std::byte*>(containers.front());
    const size_t block = nested ? kArenaWithNested : kArenaNested;
    size_t reach = 0;
    auto note = [&](const void* at, size_t bytes) {
        const std::byte* p = static_cast<const std::byte*>(at);
        // Only what lies in that block; what the arena took from the heap later is elsewhere.
        if (!p || p < first || p >= first + block) return;
        reach = std::max(reach, std::min(static_cast<size_t>(p - first) + bytes, block));
    };
    auto arrays = [&](const auto& c) {
        note(&c, sizeof(c));
        note(c.keys.data(), c.keys.capacity() * sizeof(c.keys[0]));
        note(c.targets.data(), c.targets.capacity() * sizeof(c.targets[0]));
    };
    note(containers.data(), containers.capacity() * sizeof(IContainer*));
    for (const IContainer* c : containers) {
        switch (c->kind) {
            case ValueType::Float:
                arrays(static_cast<const Container<float>&>(*c));
                break;
            case ValueType::Int:
                arrays(static_cast<const Container<int>&>(*c));
                break;
            case ValueType::Vector2:
                arrays(static_cast<const Container<QX::Vector2f>&>(*c));
                break;
            case ValueType::Color:
                arrays(static_cast<const Container<QX::Color>&>(*c));
                break;
        }
    }
    mHotBegin = first;
    mHotBytes = reach;
}

template <typename T>
SceneNodeAnimation::Container<T>& SceneNodeAnimation::container(const std::string& name) {
    IContainer* found = findContainer(name);
    if (!found) fail("Failed to find parameter with specified name", __LINE__);
    if (found->type() != valueTypeOf<T>()) fail("Bad type specified", __LINE__);
    return static_cast<Container<T>&>(*found);
}

template <typename T>
SceneNodeAnimation::Key<T>& SceneNodeAnimation::key(const std::string& name, uint32_t index) {
    Container<T>& c = container<T>(name);
    if (index >= c.keys.size()) fail("Bad frameIndex specified", __LINE__);
    return c.keys[index];
}

template <typename T>
void SceneNodeAnimation::bindParameter(const std::string& name, T* target) {
    IContainer* found = findContainer(name);
    if (found && found->type() != valueTypeOf<T>()) fail("Bad type specified", __LINE__);
    Container<T>& c = found ? static_cast<Container<T>&>(*found) : createContainer<T>(name);
    c.interpolated = 1;
    c.targets.push_back(target);
    noteHotExtent();
}

void SceneNodeAnimation::bindParameter(const std::string& name, int* target, bool interpolated) {
    IContainer* found = findContainer(name);
    if (found && found->type() != ValueType::Int) fail("Bad type specified", __LINE__);
    Container<int>& c = found ? static_cast<Container<int>&>(*found) : createContainer<int>(name);
    c.interpolated = interpolated ? 1 : 0;
    c.targets.push_back(target);
    noteHotExtent();
}

template <typename T>
void SceneNodeAnimation::unbindParameter(const std::string& name, T* target) {
    IContainer* found = findContainer(name);
    if (!found) return;
    if (found->type() != valueTypeOf<T>()) fail("Bad type specified", __LINE__);
    auto& targets = static_cast<Container<T>&>(*found).targets;
    for (size_t i = 0; i < targets.size();) {
        if (targets[i] == target) {
            targets[i] = targets.back();
            targets.pop_back();
        } else {
            ++i;
        }
    }
}

template <typename T>
T& SceneNodeAnimation::getKey(const std::string& name, uint32_t index) {
    return key<T>(name, index).value;
}

float& SceneNodeAnimation::getKeyControl(const std::string& name, uint32_t index) {
    return key<float>(name, index).control;
}

float& SceneNodeAnimation::getKeyCoefficient(const std::string& name, uint32_t index) {
    return key<float>(name, index).coefficient;
}

uint8_t& SceneNodeAnimation::getKeyBezier(const std::string& name, uint32_t index) {
    return key<float>(name, index).bezier;
}

template void SceneNodeAnimation::bindParameter<float>(const std::string&, float*);
template void SceneNodeAnimation::bindParameter<QX::Vector2f>(const std::string&, QX::Vector2f*);
template void SceneNodeAnimation::bindParameter<QX::Color>(const std::string&, QX::Color*);
template void SceneNodeAnimation::unbindParameter<float>(const std::string&, float*);
template void SceneNodeAnimation::unbindParameter<int>(const std::string&, int*);
template void SceneNodeAnimation::unbindParameter<QX::Vector2f>(const std::string&, QX::Vector2f*);
template void SceneNodeAnimation::unbindParameter<QX::Color>(const std::string&, QX::Color*);
template float& SceneNodeAnimation::getKey<float>(const std::string&, uint32_t);
template int& SceneNodeAnimation::getKey<int>(const std::string&, uint32_t);
template QX::Vector2f& SceneNodeAnimation::getKey<QX::Vector2f>(const std::string&, uint32_t);
template QX::Color& SceneNodeAnimation::getKey<QX::Color>(const std::string&, uint32_t);
template SceneNodeAnimation::Container<float>& SceneNodeAnimation::createContainer<float>(const std::string&);
template SceneNodeAnimation::Container<int>& SceneNodeAnimation::createContainer<int>(const std::string&);
template SceneNodeAnimation::Container<QX::Vector2f>& SceneNodeAnimation::createContainer<QX::Vector2f>(
    const std::string&);
template SceneNodeAnimation::Container<QX::Color>& SceneNodeAnimation::createContainer<QX::Color>(const std::string&);

template <typename T>
T getCurrentKeyValue(ISceneNode* node, const std::string& name) {
    SceneNodeAnimation& track = node->getTrack();
    const int k = track.findKeyIndex();
    return track.getKey<T>(name, static_cast<uint32_t>(std::max(k, 0)));
}

template float getCurrentKeyValue<float>(ISceneNode*, const std::string&);
template QX::Vector2f getCurrentKeyValue<QX::Vector2f>(ISceneNode*, const std::string&);
template QX::Color getCurrentKeyValue<QX::Color>(ISceneNode*, const std::string&);

}  // namespace AE
