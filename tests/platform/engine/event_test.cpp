/*
 * Checks how Event treats its listeners: an invocation works from the listeners present when it
 * began, a nested invocation runs to its end inside the outer one, and a Subscription removes its
 * listener when it goes out of scope. The listeners record their calls in locals captured by
 * reference, which the checks then compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects.h"

namespace kestrova {
namespace {

TEST(Event, InvocationUsesASnapshotOfListeners) {
  Event<> e;
  std::vector<std::string> calls;
  ListenerId second = 0;
  e.AddListener([&] {
    calls.push_back("first");
    e.AddListener([&] { calls.push_back("added"); });
    e.RemoveListener(second);
  });
  second = e.AddListener([&] { calls.push_back("second"); });
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  // The first listener adds another "added" here too, but this call's snapshot holds only the one
  // from the first call.
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Event, NestedInvocationCompletesBeforeTheOuterGoesOn) {
  Event<int> e;
  std::vector<std::string> calls;
  e.AddListener([&](int depth) {
    calls.push_back("a" + std::to_string(depth));
    if (depth == 0) e.Invoke(1);
  });
  e.AddListener([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
  e.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "b0"}));
}

TEST(Event, SubscriptionUnsubscribesAndMayOutliveTheEvent) {
  int count = 0;
  Subscription outlives;
  {
    Event<> e;
    {
      Subscription s = e.Subscribe([&] { ++count; });
      e.Invoke();
      EXPECT_EQ(e.listenerCount(), 1);
    }
    EXPECT_EQ(e.listenerCount(), 0);
    e.Invoke();
    outlives = e.Subscribe([&] { ++count; });
    Subscription moved = std::move(outlives);
    outlives = std::move(moved);
  }
  EXPECT_FALSE(outlives.active());
  outlives.Unsubscribe();
  // Only the Invoke in the inner block counted, since s was gone before the second.
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace kestrova
