// The port lock as the exports see it.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/log.h"
#include "control/port_lock.h"
#include "include/spectro_driver.h"

namespace {

TEST(PortLock, ReentrantOnTheHoldingThread) {
    ASSERT_TRUE(LockPort());
    ASSERT_TRUE(LockPort());
    EXPECT_EQ(GetStoredReferences(), 0);  // a locking export on the same thread does not wait
    UnlockPort();
    UnlockPort();
    UnlockPort();  // one more release than holds has no effect
    EXPECT_TRUE(TryLockPort());
    UnlockPort();
}

// The thread ends without unlocking. The next taker must still get the lock, or one dead thread
// would block the port for the rest of the process.
TEST(PortLock, AbandonedLockCountsAsTaken) {
    std::thread owner([] { ASSERT_TRUE(LockPort()); });
    owner.join();
    EXPECT_TRUE(LockPort());
    UnlockPort();
}

TEST(PortLock, LockingExportGivesUpAfterFifteenSecondsWithoutTouchingState) {
    // The taken event makes sure the other thread holds the lock before this one tries it; release
    // keeps it held until the timing is done.
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        LockPort();
        SetEvent(taken);
        WaitForSingleObject(release, INFINITE);
        UnlockPort();
    });
    WaitForSingleObject(taken, INFINITE);
    EXPECT_FALSE(TryLockPort());
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(SetCurrentReference(3), 0);
    ULONGLONG waited = GetTickCount64() - start;
    // The lower bound sits 100 ms under the fifteen seconds because tick counts advance in coarse
    // steps.
    EXPECT_GE(waited, 14900u);
    EXPECT_LT(waited, 17000u);
    EXPECT_EQ(LastErrorCode(), 20497);
    EXPECT_STREQ(LastErrorText(), "LockPort FAILED");
    SetEvent(release);
    holder.join();
    // The same call succeeds once the holder has let go, so the timeout left nothing behind that
    // blocks later calls.
    EXPECT_EQ(SetCurrentReference(3), 1);
    CloseHandle(taken);
    CloseHandle(release);
}

}  // namespace
