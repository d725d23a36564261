// The settings store killed mid-write, 200 times: the file must always load,
// with the values of the last flush that finished or of the one in flight.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/assets/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// A value big enough that a flush takes a while, and that shows which flush
// wrote it.
std::string payloadFor(int n) {
    return std::string(20000, static_cast<char>('a' + n % 26)) + std::to_string(n);
}

// The writer: flushes counter 1, 2, 3... with its payload, and reports each
// finished flush on the pipe, until it is killed.
[[noreturn]] void writeUntilKilled(int report, int from) {
    UserDefault* store = UserDefault::getInstance();
    for (int n = from;; ++n) {
        store->setIntegerForKey("counter", n);
        store->setStringForKey("payload", payloadFor(n));
        if (!store->flush()) _exit(3);
        if (write(report, &n, sizeof n) != sizeof n) _exit(4);
    }
}

}  // namespace

TEST(SettingsKill, AFlushKilledAtAnyMomentLeavesTheLastValuesOrTheOnesBefore) {
    testsupport::FileSandbox box;
    testsupport::LogCapture logs;
    std::mt19937 random(17);
    int lastFlushed = 0;
    int interrupted = 0;  // kills that landed before the next flush finished
    for (int round = 0; round < 200; ++round) {
        UserDefault::reload();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(fds[1], lastFlushed + 1);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        int reported = lastFlushed;
        for (int n; read(fds[0], &n, sizeof n) == sizeof n;) reported = n;
        close(fds[0]);

        UserDefault::reload();
        const int counter = UserDefault::getInstance()->getIntegerForKey("counter", 0);
        // The flush after the last one reported may have finished its rename
        // before the kill came, or not.
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "round " << round << ": read " << counter << " after flush " << reported;
        ASSERT_EQ(UserDefault::getInstance()->getStringForKey("payload", payloadFor(0)), payloadFor(counter));
        if (counter == reported) ++interrupted;
        lastFlushed = counter;
    }
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
    EXPECT_FALSE(FileUtils::getInstance().isFileExist("UserDefault.plist.corrupt"));
    // The kills must have caught flushes in flight, not only idle moments.
    EXPECT_GT(interrupted, 20);
    EXPECT_GT(lastFlushed, 20) << "too few flushes finished for the kills to mean much";
    UserDefault::reload();
}
