#pragma once
// Events keep listeners in the order they were added. An invocation calls the listeners that
// were present when it began (a snapshot): one added meanwhile is not called by it, one removed
// meanwhile still is. A nested invocation completes before the outer one goes on.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrova {

using ListenerId = std::uint64_t;

namespace detail {
class EventStateBase {
 public:
  virtual ~EventStateBase() = default;
  virtual void Remove(ListenerId id) = 0;
};
}  // namespace detail

// Removes its listener when destroyed. Outliving the event is harmless.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::EventStateBase> state, ListenerId id) : state_(std::move(state)), id_(id) {}
  Subscription(Subscription&& o) noexcept : state_(std::move(o.state_)), id_(std::exchange(o.id_, 0)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Unsubscribe();
      state_ = std::move(o.state_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Unsubscribe(); }

  void Unsubscribe() {
    if (auto s = state_.lock(); s && id_) s->Remove(id_);
    state_.reset();
    id_ = 0;
  }
  bool active() const { return id_ != 0 && !state_.expired(); }

 private:
  std::weak_ptr<detail::EventStateBase> state_;
  ListenerId id_ = 0;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  ListenerId AddListener(Handler handler) {
    auto next = std::make_shared<List>(*state_->list);
    ListenerId id = ++state_->nextId;
    next->emplace_back(id, std::move(handler));
    state_->list = std::move(next);
    return id;
  }
  void RemoveListener(ListenerId id) { state_->Remove(id); }
  [[nodiscard]] Subscription Subscribe(Handler handler) {
    ListenerId id = AddListener(std::move(handler));
    return Subscription(state_, id);
  }
  void RemoveAllListeners() { state_->list = std::make_shared<List>(); }
  int listenerCount() const { return static_cast<int>(state_->list->size()); }

  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = state_->list;
    for (const auto& entry : *snapshot) entry.second(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  using List = std::vector<std::pair<ListenerId, Handler>>;
  struct State : detail::EventStateBase {
    std::shared_ptr<const List> list = std::make_shared<List>();
    ListenerId nextId = 0;
    void Remove(ListenerId id) override {
      auto next = std::make_shared<List>();
      next->reserve(list->size());
      for (const auto& e : *list)
        if (e.first != id) next->push_back(e);
      list = std::move(next);
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace kestrova
