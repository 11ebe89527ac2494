// The message queue's pump semantics: late posts wait for the next pass, a clear ends the pass.
#include "engine/message_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

sEvent MakeEvent(int control) { return {0x2000, control, 2, 0, 0, 0}; }

// One main-loop pass of the application's pump: rewind, then pop until the queue says no.
std::vector<int> Pump(cMessageQueue& queue, const std::function<void(const sEvent&)>& handler = {}) {
  std::vector<int> delivered;
  queue.ResetReadPosition();
  sEvent event;
  while (queue.Pop(event)) {
    delivered.push_back(event.control);
    if (handler) handler(event);
  }
  return delivered;
}

TEST(MessageQueue, PumpDeliversInOrderAndEmptiesTheQueue) {
  cMessageQueue queue;
  for (int id : {1, 2, 3}) ASSERT_TRUE(queue.Post(MakeEvent(id)));
  sEvent first = {};
  queue.ResetReadPosition();
  ASSERT_TRUE(queue.Pop(first));
  EXPECT_EQ(first.id, 0x2000);
  EXPECT_EQ(first.code, 2);
  EXPECT_EQ(Pump(queue), (std::vector<int>{2, 3}));
  EXPECT_TRUE(Pump(queue).empty());
}

TEST(MessageQueue, PostsDuringAPassFollowTheReadPosition) {
  struct Case {
    const char* name;
    int postWhileHandling;  // the control whose handler posts 99
    std::vector<int> firstPass, secondPass;
  };
  const Case cases[] = {
      {"an older event still ahead: same pass", 1, {1, 2, 99}, {}},
      {"posted while handling the last: next pass", 2, {1, 2}, {99}},
  };
  for (const Case& c : cases) {
    cMessageQueue queue;
    queue.Post(MakeEvent(1));
    queue.Post(MakeEvent(2));
    auto handler = [&](const sEvent& e) {
      if (e.control == c.postWhileHandling) queue.Post(MakeEvent(99));
    };
    EXPECT_EQ(Pump(queue, handler), c.firstPass) << c.name;
    EXPECT_EQ(Pump(queue), c.secondPass) << c.name;
  }
}

TEST(MessageQueue, ClearInsideAHandlerEndsThePass) {
  cMessageQueue queue;
  for (int id : {1, 2, 3}) queue.Post(MakeEvent(id));
  EXPECT_EQ(Pump(queue, [&](const sEvent&) { queue.Clear(); }), (std::vector<int>{1}));
  EXPECT_TRUE(Pump(queue).empty());
}

TEST(MessageQueue, PopWithoutRewindStaysAtTheEnd) {
  cMessageQueue queue;
  sEvent event;
  EXPECT_FALSE(queue.Pop(event));
  queue.Post(MakeEvent(5));
  EXPECT_FALSE(queue.Pop(event));  // the read position reached the end before the post
  EXPECT_EQ(Pump(queue), (std::vector<int>{5}));
}

}  // namespace
