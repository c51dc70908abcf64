// The machine's key port: one capacity for every feeder, and what happens to a key beyond it.
#include <string>

#include "machine/conio/console.h"
#include "machine/conio/key_port.h"
#include "machine/machine.h"
#include "support.h"

namespace console_test {
namespace {

TEST(KeyPortTest, AFullPortRefusesTheNewKeyAndKeepsTheWaitingOnesInOrder) {
  machine::KeyPort port;
  for (size_t i = 0; i < machine::kKeyPortCapacity; ++i)
    ASSERT_TRUE(port.Offer(static_cast<uint16_t>(i))) << i;
  EXPECT_FALSE(port.Offer(0xFFFF));
  EXPECT_EQ(port.Size(), machine::kKeyPortCapacity);
  EXPECT_EQ(port.Take(), 0);
  EXPECT_TRUE(port.Offer(0xABCD));  // taking one makes room for one
  EXPECT_FALSE(port.Offer(0xFFFF));
  for (size_t i = 1; i < machine::kKeyPortCapacity; ++i) ASSERT_EQ(port.Take(), i);
  EXPECT_EQ(port.Take(), 0xABCD);
  EXPECT_TRUE(port.Empty());
}

// A scripted text longer than the port holds, typed in one go: the keyboard reads its first
// kKeyPortCapacity keys in order, the rest never arrive, and a later key comes next.
TEST_F(ConsoleTest, TextBeyondThePortsCapacityLosesItsTailAndLaterKeysStillCome) {
  const size_t typed = machine::kKeyPortCapacity + 8;
  std::string text;
  for (size_t i = 0; i < typed; ++i) text += static_cast<char>('a' + i % 26);
  UseScript("type " + text + "\nwait 1\nkey Esc\n");
  for (size_t i = 0; i < machine::kKeyPortCapacity; ++i)
    ASSERT_EQ(dos::bioskey(0) & 0xFF, text[i]) << i;
  EXPECT_EQ(dos::bioskey(0), 0x011B);
}

}  // namespace
}  // namespace console_test
