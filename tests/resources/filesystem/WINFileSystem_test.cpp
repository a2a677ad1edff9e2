/*
 * Drives the file system through its numeric handles on real files and compares results, file
 * contents and the exact text printed to standard output. The fixture takes a job group from the
 * application's job manager and passes it to the file system, which runs asynchronous reads there.
 * Most tests leave the workers unstarted and use the blocking calls only. Those that need finished
 * reads start the job manager and then pump completions on the main thread, because callbacks run
 * nowhere else.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FileContents.h"
#include "core/application/Application.h"
#include "core/serialization/DocumentFile.h"
#include "core/threading/GenericJob.h"
#include "resources/WINFileSystem.h"
#include "support/TempDirectory.h"

namespace
{
// Runs the action and returns what was printed meanwhile. Googletest allows one capture at a time
// for the whole process, so the action must not start another.
template <typename Action>
std::string CaptureStdout(Action&& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

class WINFileSystemTest : public ::testing::Test
{
protected:
    // The job manager has to exist before the file system is built from it, which holds because
    // m_Application is declared ahead of m_pFileSystem.
    WINFileSystemTest()
        : m_pFileSystem(new WINFileSystem(&m_Application.GetJobManager(), m_Application.GetJobManager().CreateJobGroup()))
    {
    }

    // The job manager is stopped first, so the workers are told to end before the object their
    // reads use is torn down. Tests that already called Deinit get a second call here, so it has
    // to tolerate repetition. The application outlives all of this, since members are destroyed
    // after the destructor body.
    ~WINFileSystemTest() override
    {
        m_Application.GetJobManager().Stop();
        CaptureStdout([this]() { m_pFileSystem->Deinit(); });
        delete m_pFileSystem;
    }

    // Runs finished completions on this, the main thread, until the condition holds; a generous
    // deadline keeps a broken job system from hanging the test run.
    bool ProcessJobsUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
        {
            m_Application.GetJobManager().ProcessFinishedJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The condition is evaluated again here, so one that does work runs once more after it was
        // met, and it must stay true once it has become true.
        return condition();
    }

    // Declared first and therefore destroyed last, after the application.
    TempDirectory m_Directory;
    Application m_Application;
    // Owned by the fixture and deleted by hand, because the teardown order matters.
    WINFileSystem* m_pFileSystem;
};
} // namespace

// Zero is the failure value, so numbering starts at 1, and a failed open uses up no number: the
// calls give 1, 0, 2. After handle 1 is closed the next open gives 3, not 1, so a stale handle
// cannot reach a file opened later.
TEST_F(WINFileSystemTest, HandlesStartAtOneAndAreNeverReused)
{
    WriteFile("a.txt", "a");
    FileSystem& fs = *m_pFileSystem;
    CaptureStdout([&]() {
        EXPECT_EQ(fs.Open("a.txt", FS_READ), 1u);
        EXPECT_EQ(fs.Open("missing.txt", FS_READ), 0u);
        EXPECT_EQ(fs.Open("a.txt", FS_READ), 2u);
        EXPECT_EQ(fs.Close(1), FSR_SUCCESS);
        EXPECT_EQ(fs.Open("a.txt", FS_READ), 3u);
    });
}

TEST_F(WINFileSystemTest, OperationsOnUnknownHandlesPrintAndFail)
{
    WriteFile("a.txt", "abc");
    FileSystem& fs = *m_pFileSystem;
    // The first handle of this file system, so it is 1, which is the number the messages for the
    // closed handle must show.
    const uint32_t closed = fs.Open("a.txt", FS_READ);
    ASSERT_EQ(fs.Close(closed), FSR_SUCCESS);

    struct Case
    {
        const char* name;
        // Result codes, sizes and positions are all widened to 64 bits so that one table can hold
        // every operation.
        std::function<int64_t(uint32_t)> operation;
        // Null marks an operation that must fail without printing anything.
        const char* messageStart;
        bool bLineEnd;
        // GetSize and Tell answer 0 for an unknown handle, which looks the same as an empty file
        // or a position at the start; the printed text is what distinguishes them.
        int64_t expected;
    };
    char buffer[4] = {};
    bool bCallbackRan = false;
    FSReadRequest request;
    request.m_pBuffer = buffer;
    request.m_uiElementSize = 1;
    request.m_uiElementCount = 1;
    request.m_Callback = [&](FSReadRequest&, FSResult) { bCallbackRan = true; };
    const std::vector<Case> cases = {
        {"Close", [&](uint32_t h) { return fs.Close(h); }, "Failed to close file, invalid handle: ", true, FSR_INVALID_HANDLE},
        {"Read", [&](uint32_t h) { return fs.Read(h, buffer, 1, 1); }, "Failed to read file, invalid handle: ", true,
         FSR_INVALID_HANDLE},
        {"Write", [&](uint32_t h) { return fs.Write(h, "x", 1, 1); }, "Failed to write file, invalid handle: ", true,
         FSR_INVALID_HANDLE},
        {"GetSize", [&](uint32_t h) { return fs.GetSize(h); }, "Failed to get file size, invalid handle: ", false, 0},
        {"Tell", [&](uint32_t h) { return fs.Tell(h); }, "Failed to get current indicator value, invalid handle: ", false, 0},
        {"Seek", [&](uint32_t h) { return fs.Seek(h, 0, 0); }, "Failed to seek file, invalid handle: ", false,
         FSR_INVALID_HANDLE},
        {"ReadAsync",
         [&](uint32_t h) {
             // The request is shared by all handles tried, so its handle is set anew before each
             // call.
             request.m_uiHandle = h;
             return fs.ReadAsync(request);
         },
         nullptr, false, FSR_INVALID_HANDLE},
    };
    // Handles print as signed 32-bit numbers.
    const std::vector<std::pair<uint32_t, std::string>> handles = {{0, "0"}, {closed, "1"}, {0xFFFFFFFF, "-1"}};
    for (const Case& testCase : cases)
    {
        for (const auto& [handle, printed] : handles)
        {
            SCOPED_TRACE(std::string(testCase.name) + " on handle " + printed);
            // A value that no row expects, so a result left unassigned shows up as a failure.
            int64_t result = -99;
            const std::string output = CaptureStdout([&]() { result = testCase.operation(handle); });
            EXPECT_EQ(result, testCase.expected);
            // For Close on 0xFFFFFFFF this builds "Failed to close file, invalid handle: -1" with
            // a line end; for Seek the text stops right after the number.
            const std::string expected =
                testCase.messageStart ? testCase.messageStart + printed + (testCase.bLineEnd ? "\n" : "") : "";
            EXPECT_EQ(output, expected);
        }
    }
    // A rejected request must not have left a completion behind, so finished jobs are pumped once
    // before the flag is checked.
    m_Application.GetJobManager().ProcessFinishedJobs();
    EXPECT_FALSE(bCallbackRan);
}

TEST_F(WINFileSystemTest, ModeTextsFollowTheBits)
{
    // Append outranks truncate and plain writing, but each needs read or write beside it. Read
    // with append is "a+" whether or not write is set, truncate changes nothing without write, and
    // "b" comes last, as in "a+b". Without read or write the text is empty, and opening with such
    // flags fails.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {FS_READ, "r"},
        {FS_WRITE, "w"},
        {FS_READ | FS_BINARY, "rb"},
        {FS_WRITE | FS_BINARY, "wb"},
        {FS_READ | FS_APPEND, "a+"},
        {FS_READ | FS_WRITE | FS_APPEND, "a+"},
        {FS_READ | FS_WRITE | FS_APPEND | FS_BINARY, "a+b"},
        {FS_WRITE | FS_APPEND, "a"},
        {FS_WRITE | FS_APPEND | FS_BINARY, "ab"},
        // Read with write keeps the file and allows both; with truncate it empties the file first.
        {FS_READ | FS_WRITE, "r+"},
        {FS_READ | FS_WRITE | FS_TRUNCATE, "w+"},
        {FS_WRITE | FS_TRUNCATE, "w"},
        {FS_READ | FS_TRUNCATE, "r"},
        {0, ""},
        {FS_APPEND, ""},
        {FS_TRUNCATE, ""},
        {FS_BINARY, ""},
        {FS_APPEND | FS_TRUNCATE | FS_BINARY, ""},
    };
    for (const auto& [flags, mode] : cases)
        EXPECT_EQ(WINFileSystem::GetModeText(flags), mode) << "flags " << flags;
}

TEST_F(WINFileSystemTest, FailedOpensPrintTheRuntimeErrorAndUseNoHandle)
{
    WriteFile("a.txt", "abc");
    std::filesystem::create_directory("folder");
    struct Case
    {
        const char* path;
        int32_t flags;
        const char* error;
    };
    // The three rows with only append, truncate or binary produce an empty mode and so end as an
    // invalid argument. The folder and the device exist and could be opened for reading by the C
    // library, yet they are refused as well.
    const std::vector<Case> cases = {
        {"missing.txt", FS_READ | FS_BINARY, "No such file or directory"},
        {"missing/new.txt", FS_WRITE, "No such file or directory"},
        {"a.txt", FS_APPEND, "Invalid argument"},
        {"a.txt", FS_TRUNCATE, "Invalid argument"},
        {"a.txt", FS_BINARY, "Invalid argument"},
        {nullptr, FS_READ, "Invalid argument"},
        // A directory where a file is expected would report a meaningless size.
        {"folder", FS_READ, "Is a directory"},
        {"/dev/null", FS_READ, "Invalid argument"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.path ? testCase.path : "null");
        uint32_t handle = 99;
        const std::string output = CaptureStdout([&]() { handle = m_pFileSystem->Open(testCase.path, testCase.flags); });
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(output, std::string("Failed to open file with error: ") + testCase.error + "\n");
    }
    // Eight failures came before this, and the first successful open still gets handle 1.
    EXPECT_EQ(m_pFileSystem->Open("a.txt", FS_READ), 1u);
}

TEST_F(WINFileSystemTest, ShortReadReportsTheCountsAndKeepsWhatWasRead)
{
    WriteFile("four.bin", "abcd");
    const uint32_t handle = m_pFileSystem->Open("four.bin", FS_READ | FS_BINARY);
    char buffer[10] = {};
    uint64_t elementsRead = 99;
    FSResult result = FSR_SUCCESS;
    // Asks for 10 one-byte elements of a 4-byte file. The call reports a short read but still
    // delivers the 4 bytes and their count.
    std::string output = CaptureStdout([&]() { result = m_pFileSystem->Read(handle, buffer, 1, 10, &elementsRead); });
    EXPECT_EQ(result, FSR_SHORT_READ);
    EXPECT_EQ(elementsRead, 4u);
    EXPECT_EQ(output, "Failed to read 10 bytes\nActual bytes read 4\n");
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    // Counts are whole elements: two 2-byte elements fit a 5-byte file.
    WriteFile("five.bin", "abcde");
    const uint32_t five = m_pFileSystem->Open("five.bin", FS_READ | FS_BINARY);
    // Asks for 3 elements of 2 bytes from 5 bytes: 5 / 2 gives 2 whole elements, and the odd byte
    // is not counted. The printed figures are these element counts, 3 and 2.
    output = CaptureStdout([&]() { result = m_pFileSystem->Read(five, buffer, 2, 3, &elementsRead); });
    EXPECT_EQ(result, FSR_SHORT_READ);
    EXPECT_EQ(elementsRead, 2u);
    EXPECT_EQ(output, "Failed to read 3 bytes\nActual bytes read 2\n");
    EXPECT_EQ(m_pFileSystem->Close(five), FSR_SUCCESS);

    // The file stays open after a failed read.
    EXPECT_EQ(m_pFileSystem->Seek(handle, 1, 0), FSR_SUCCESS);
    // Starting at offset 1 the three remaining bytes are read exactly, without touching the end,
    // so this is a full success after the earlier short read.
    EXPECT_EQ(m_pFileSystem->Read(handle, buffer, 1, 3, &elementsRead), FSR_SUCCESS);
    EXPECT_EQ(std::string(buffer, 3), "bcd");
}

TEST_F(WINFileSystemTest, ReadsThatNoBufferCanHoldReadNothing)
{
    WriteFile("four.bin", "abcd");
    const uint32_t handle = m_pFileSystem->Open("four.bin", FS_READ | FS_BINARY);
    char buffer[4] = {};
    struct Case
    {
        void* pBuffer;
        uint64_t size;
        uint64_t count;
    };
    // The byte count of the first wraps to 0 in 64 bits, that of the second to 2.
    const std::vector<Case> cases = {{buffer, 1ull << 40, 1ull << 24}, {buffer, (1ull << 63) + 1, 2}, {nullptr, 1, 4}};
    // If the wrapped product were taken as the size, the second case would look like a 2-byte read
    // that fits the buffer. Each case must be refused before the file is touched: the count
    // becomes 0 and the position stays at 0, which also lets all cases share one handle.
    for (const Case& testCase : cases)
    {
        uint64_t elementsRead = 99;
        FSResult result = FSR_SUCCESS;
        CaptureStdout([&]() { result = m_pFileSystem->Read(handle, testCase.pBuffer, testCase.size, testCase.count, &elementsRead); });
        EXPECT_EQ(result, FSR_SHORT_READ);
        EXPECT_EQ(elementsRead, 0u);
        EXPECT_EQ(m_pFileSystem->Tell(handle), 0);
    }
}

// GetSize has a side effect that callers must allow for: it leaves the file at its start. After
// reading 3 of 10 bytes the position is 3; asking for the size gives 10 and moves it to 0, so the
// next read returns "012" again.
TEST_F(WINFileSystemTest, GetSizeRewindsToTheStart)
{
    WriteFile("digits.txt", "0123456789");
    WriteFile("empty.txt", "");
    const uint32_t handle = m_pFileSystem->Open("digits.txt", FS_READ);
    char buffer[3] = {};
    ASSERT_EQ(m_pFileSystem->Read(handle, buffer, 1, 3), FSR_SUCCESS);
    EXPECT_EQ(m_pFileSystem->Tell(handle), 3);
    EXPECT_EQ(m_pFileSystem->GetSize(handle), 10);
    EXPECT_EQ(m_pFileSystem->Tell(handle), 0);
    ASSERT_EQ(m_pFileSystem->Read(handle, buffer, 1, 3), FSR_SUCCESS);
    EXPECT_EQ(std::string(buffer, 3), "012");

    EXPECT_EQ(m_pFileSystem->GetSize(m_pFileSystem->Open("empty.txt", FS_READ)), 0);
}

TEST_F(WINFileSystemTest, SeekFailureIsVisibleOnlyThroughTheStatus)
{
    WriteFile("digits.txt", "0123456789");
    const uint32_t handle = m_pFileSystem->Open("digits.txt", FS_READ);
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool bSucceeds;
        int64_t positionAfter;
    };
    // The rows depend on their order, because each starts where the previous one left the file.
    // Origins 0, 1 and 2 count from the start, the current position and the end: 4, then 4 + 2 =
    // 6, then 10 - 1 = 9. The three failing rows, the last of them with an unknown origin, leave 9
    // untouched, and 10 + 5 gives 15.
    const std::vector<Case> cases = {
        {4, 0, true, 4}, {2, 1, true, 6}, {-1, 2, true, 9}, {-20, 0, false, 9}, {-20, 1, false, 9}, {0, 3, false, 9},
        // Beyond the end is allowed, as the runtime allows it.
        {5, 2, true, 15},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(std::to_string(testCase.offset) + " from " + std::to_string(testCase.origin));
        // Set to a non-zero value each time so that a status that was not written cannot pass for
        // success.
        int64_t status = 99;
        EXPECT_EQ(m_pFileSystem->Seek(handle, testCase.offset, testCase.origin, &status), FSR_SUCCESS);
        EXPECT_EQ(status == 0, testCase.bSucceeds);
        EXPECT_EQ(m_pFileSystem->Tell(handle), testCase.positionAfter);
    }
    // Without a status pointer the same failing seek returns success and the caller learns nothing
    // of it.
    EXPECT_EQ(m_pFileSystem->Seek(handle, -20, 0), FSR_SUCCESS);
}

TEST_F(WINFileSystemTest, WritesReachTheFileAndFailedWritesAreReported)
{
    FileSystem& fs = *m_pFileSystem;
    const uint32_t out = fs.Open("out.bin", FS_WRITE | FS_BINARY);
    const uint32_t values[2] = {1, 2};
    EXPECT_EQ(fs.Write(out, values, sizeof(uint32_t), 2), FSR_SUCCESS);
    // Closing comes before the check, since written data may still sit in a buffer that a second
    // stream on the file would not see.
    EXPECT_EQ(fs.Close(out), FSR_SUCCESS);
    // Comparing with the array's own bytes keeps the check independent of the machine's byte
    // order.
    EXPECT_EQ(ReadFile("out.bin"), std::string(reinterpret_cast<const char*>(values), sizeof(values)));

    // Appending keeps what was there; read with write keeps it too and writes in place.
    const uint32_t append = fs.Open("log.txt", FS_WRITE | FS_APPEND);
    // The log grows from "ab" to "abcd" over two appending opens; the update then overwrites only
    // the first byte, giving "Xbcd".
    EXPECT_EQ(fs.Write(append, "ab", 1, 2), FSR_SUCCESS);
    fs.Close(append);
    const uint32_t more = fs.Open("log.txt", FS_WRITE | FS_APPEND);
    EXPECT_EQ(fs.Write(more, "cd", 1, 2), FSR_SUCCESS);
    fs.Close(more);
    const uint32_t update = fs.Open("log.txt", FS_READ | FS_WRITE);
    EXPECT_EQ(fs.Write(update, "X", 1, 1), FSR_SUCCESS);
    fs.Close(update);
    EXPECT_EQ(ReadFile("log.txt"), "Xbcd");

    // A write that does not happen must not pass for one that did.
    const uint32_t readOnly = fs.Open("log.txt", FS_READ);
    FSResult result = FSR_SUCCESS;
    // The handle is valid but was opened for reading, so the failure has its own result code and
    // reports 0 of 3 elements instead of an invalid handle.
    const std::string output = CaptureStdout([&]() { result = fs.Write(readOnly, "abc", 1, 3); });
    EXPECT_EQ(result, FSR_WRITE_FAILED);
    EXPECT_EQ(output, "Failed to write 3 elements\nActual elements written 0\n");
    EXPECT_EQ(ReadFile("log.txt"), "Xbcd");
}

TEST_F(WINFileSystemTest, RenameReplacesTheTargetInOneStep)
{
    WriteFile("World.wld", "old");
    WriteFile("World.wld.tmp", "new");
    // The target already exists here, so the rename has to replace it and leave no source behind.
    // Saving through a temporary file relies on this.
    EXPECT_TRUE(m_pFileSystem->Rename("World.wld.tmp", "World.wld"));
    EXPECT_EQ(ReadFile("World.wld"), "new");
    EXPECT_FALSE(std::filesystem::exists("World.wld.tmp"));

    bool bResult = true;
    std::string output = CaptureStdout([&]() { bResult = m_pFileSystem->Rename("missing.tmp", "World.wld"); });
    EXPECT_FALSE(bResult);
    EXPECT_EQ(output, "Failed to rename file with error: No such file or directory\n");
    // A failed rename must leave the existing target as it was.
    EXPECT_EQ(ReadFile("World.wld"), "new");

    EXPECT_TRUE(m_pFileSystem->Remove("World.wld"));
    EXPECT_FALSE(std::filesystem::exists("World.wld"));
    output = CaptureStdout([&]() { bResult = m_pFileSystem->Remove("World.wld"); });
    EXPECT_FALSE(bResult);
    EXPECT_EQ(output, "Failed to remove file with error: No such file or directory\n");
}

TEST_F(WINFileSystemTest, InitAndDeinitPrintAndDeinitClosesEveryFile)
{
    std::string output = CaptureStdout([this]() { m_pFileSystem->Init(); });
    EXPECT_EQ(output, "Windows file system Initialized\n");

    const uint32_t handle = m_pFileSystem->Open("pending.txt", FS_WRITE);
    // Success here does not mean that the bytes are on disk. The handle is deliberately left open
    // so that only Deinit can flush them.
    ASSERT_EQ(m_pFileSystem->Write(handle, "buffered", 1, 8), FSR_SUCCESS);
    output = CaptureStdout([this]() { m_pFileSystem->Deinit(); });
    EXPECT_EQ(output, "Windows file system Deinitialized\n");
    EXPECT_EQ(ReadFile("pending.txt"), "buffered");
    // Deinit empties the handle table, so a later Close finds nothing and the stream is not closed
    // a second time.
    output = CaptureStdout([&]() { EXPECT_EQ(m_pFileSystem->Close(handle), FSR_INVALID_HANDLE); });
    EXPECT_EQ(output, "Failed to close file, invalid handle: 1\n");
}

TEST_F(WINFileSystemTest, ReadAsyncCompletesOnTheMainThread)
{
    WriteFile("four.bin", "abcd");
    m_Application.GetJobManager().Start();
    const uint32_t handle = m_pFileSystem->Open("four.bin", FS_READ | FS_BINARY);

    struct Case
    {
        uint64_t count;
        FSResult expected;
        uint64_t elementsRead;
    };
    // Both cases use one handle without seeking. The first read takes all 4 bytes and leaves the
    // file at its end, so the second, asking for 10, gets 0 elements.
    for (const Case& testCase : {Case{4, FSR_SUCCESS, 4}, Case{10, FSR_SHORT_READ, 0}})
    {
        SCOPED_TRACE(testCase.count);
        char buffer[16] = {};
        bool bDone = false;
        // Starts as a code that neither case expects, so a callback that did not report a result
        // is noticed.
        FSResult result = FSR_UNUSED;
        std::thread::id callbackThread;
        FSReadRequest request;
        request.m_uiHandle = handle;
        request.m_pBuffer = buffer;
        request.m_uiElementSize = 1;
        request.m_uiElementCount = testCase.count;
        request.m_Callback = [&](FSReadRequest& done, FSResult doneResult) {
            // The callback gets the caller's own request, not a copy, so the request and its
            // buffer must stay alive until completion.
            EXPECT_EQ(&done, &request);
            result = doneResult;
            callbackThread = std::this_thread::get_id();
            bDone = true;
        };
        std::string output;
        {
            // The capture covers both queuing and pumping, because the read and its error message
            // happen after ReadAsync has returned.
            testing::internal::CaptureStdout();
            ASSERT_EQ(m_pFileSystem->ReadAsync(request), FSR_SUCCESS);
            // Completions only ever run inside ProcessFinishedJobs.
            EXPECT_FALSE(bDone);
            ASSERT_TRUE(ProcessJobsUntil([&]() { return bDone; }));
            output = testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(callbackThread, std::this_thread::get_id());
        EXPECT_EQ(result, testCase.expected);
        EXPECT_EQ(request.m_uiElementsRead, testCase.elementsRead);
        if (testCase.expected == FSR_SUCCESS)
            EXPECT_EQ(std::string(buffer, 4), "abcd");
        else
            EXPECT_EQ(output, "Failed to read 10 bytes\nActual bytes read 0\n");
    }
}

TEST_F(WINFileSystemTest, DeinitDropsQueuedReadsWithoutCallingThem)
{
    WriteFile("four.bin", "abcd");
    const uint32_t handle = m_pFileSystem->Open("four.bin", FS_READ);
    char buffer[4] = {};
    bool bCallbackRan = false;
    FSReadRequest request{handle, buffer, 1, 4, 0, [&](FSReadRequest&, FSResult) { bCallbackRan = true; }};
    // No worker has started, so the read stays queued until the file system goes.
    ASSERT_EQ(m_pFileSystem->ReadAsync(request), FSR_SUCCESS);
    CaptureStdout([this]() { m_pFileSystem->Deinit(); });
    // The workers start only after Deinit, so a read that had survived in the queue would now get
    // the chance to run and call back.
    m_Application.GetJobManager().Start();
    m_Application.GetJobManager().ProcessFinishedJobs();
    EXPECT_FALSE(bCallbackRan);

    // With the group gone a read can no longer be queued.
    FSResult result = FSR_SUCCESS;
    // Opening still works after Deinit and the numbering goes on, so this handle is 2.
    const uint32_t again = m_pFileSystem->Open("four.bin", FS_READ);
    request.m_uiHandle = again;
    const std::string output = CaptureStdout([&]() { result = m_pFileSystem->ReadAsync(request); });
    // The handle is open, yet the result is the same code as for an unknown one; only the message
    // tells the two causes apart.
    EXPECT_EQ(result, FSR_INVALID_HANDLE);
    EXPECT_EQ(output, "Failed to queue file read, the file jobs have stopped, handle: 2\n");
}

TEST_F(WINFileSystemTest, ReadJobsAndMainThreadShareTheHandleTable)
{
    // Chunk k of the file holds the byte k sixteen times. One worker serves the file queue in order,
    // so read k reads chunk k, and a gate job on that queue holds back every read queued after it.
    constexpr size_t kReads = 200;
    // The file is 200 * 16 = 3200 bytes long. With fewer than 256 chunks each has a byte value of
    // its own, so a misplaced read can be recognized.
    constexpr size_t kChunk = 16;
    std::string content;
    for (size_t chunk = 0; chunk < kReads; ++chunk)
        content.append(kChunk, static_cast<char>(chunk));
    WriteFile("chunks.bin", content);
    WriteFile("other.txt", "other");
    JobManager& jobs = m_Application.GetJobManager();
    jobs.Start();
    const uint32_t handle = m_pFileSystem->Open("chunks.bin", FS_READ | FS_BINARY);

    // bReached is set by the worker when the gate job runs, bOpen by the main thread to let it
    // finish. Both are atomic because the two threads poll them without a lock.
    struct Gate
    {
        std::atomic<bool> bReached{false};
        std::atomic<bool> bOpen{false};
        ~Gate() { bOpen = true; }
    };
    // The first gate holds the worker until all reads are queued; the second separates reads 0 to
    // 99 from reads 100 to 199.
    Gate first;
    Gate second;
    const auto queueGate = [&](Gate& gate) {
        auto* pJob = new GenericJob<int>(
            [&gate]() {
                gate.bReached = true;
                while (!gate.bOpen)
                    std::this_thread::yield();
                return 0;
            },
            [](int) {});
        // The gate has to stand in the same queue as the reads; in another queue it would not hold
        // them back.
        pJob->m_iQueueIndex = 2;
        jobs.GetJobGroup(m_pFileSystem->GetJobGroupId())->QueueJob(pJob);
    };
    // Each call adds an entry to the handle table and removes it again on the main thread, while
    // the worker looks up its own handle in the same table.
    const auto touchOtherFile = [this]() {
        const uint32_t other = m_pFileSystem->Open("other.txt", FS_READ);
        char byte = 0;
        EXPECT_EQ(m_pFileSystem->Read(other, &byte, 1, 1), FSR_SUCCESS);
        EXPECT_EQ(m_pFileSystem->Close(other), FSR_SUCCESS);
    };

    // Sized once and not resized afterwards, because queued reads keep pointers into the buffers
    // and refer to the requests by address.
    std::vector<std::array<char, kChunk>> buffers(kReads);
    std::vector<FSReadRequest> requests(kReads);
    std::vector<FSResult> results(kReads, FSR_UNUSED);
    // A plain counter is enough, since completions run on the main thread inside
    // ProcessFinishedJobs.
    size_t completed = 0;
    testing::internal::CaptureStdout();
    queueGate(first);
    for (size_t index = 0; index < kReads; ++index)
    {
        // At index 100 the gate enters the queue just ahead of read 100.
        if (index == kReads / 2)
            queueGate(second);
        requests[index] = {handle, buffers[index].data(), 1, kChunk, 0, [&, index](FSReadRequest&, FSResult result) {
                               results[index] = result;
                               ++completed;
                           }};
        ASSERT_EQ(m_pFileSystem->ReadAsync(requests[index]), FSR_SUCCESS);
    }
    // The first half reads while the main thread changes the table; the second half waits behind the
    // second gate until its file has been closed.
    first.bOpen = true;
    // The worker takes jobs in order, so once the second gate is reached the first 100 reads have
    // been carried out. Waiting for this, and not for the callbacks, fixes the point at which the
    // file can be closed.
    const bool bFirstHalfDone = ProcessJobsUntil([&]() {
        touchOtherFile();
        return second.bReached.load();
    });
    // Falls between the two halves: the worker is held in the second gate, so no read can be using
    // the file, and reads 100 to 199 have yet to look the handle up.
    EXPECT_EQ(m_pFileSystem->Close(handle), FSR_SUCCESS);
    second.bOpen = true;
    // Failed reads call back too, so the count reaches 200 although half of them find no file.
    const bool bAllDone = ProcessJobsUntil([&]() {
        touchOtherFile();
        return completed == kReads;
    });
    // The capture ends before the assertions, which may return from the test. Its text is dropped,
    // as the order and number of messages are not checked here.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(bFirstHalfDone);
    ASSERT_TRUE(bAllDone);

    for (size_t index = 0; index < kReads; ++index)
    {
        SCOPED_TRACE(index);
        if (index >= kReads / 2)
        {
            // These were accepted while the handle was still valid. The handle is looked up when
            // the read runs, so the later Close decides the outcome.
            EXPECT_EQ(results[index], FSR_INVALID_HANDLE);
            continue;
        }
        EXPECT_EQ(results[index], FSR_SUCCESS);
        EXPECT_EQ(requests[index].m_uiElementsRead, kChunk);
        const auto& buffer = buffers[index];
        // Read 37, for example, must hold sixteen bytes of value 37. A file position moved by
        // anything but the preceding reads would bring in bytes of another chunk.
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [&](char byte) { return byte == static_cast<char>(index); }));
    }
}

namespace
{
// A save through a link has to change the file it leads to and keep the link, while a pipe or a
// directory must be refused, not replaced by a regular file.
TEST_F(WINFileSystemTest, SafeSavesWriteThroughLinksAndLeaveEntriesThatAreNoFiles)
{
    WriteFile("Target.kmuser", "old");
    ASSERT_EQ(symlink("Target.kmuser", "Link.kmuser"), 0);
    ASSERT_EQ(mkfifo("Pipe.kmuser", 0600), 0);
    ASSERT_EQ(mkdir("Folder.kmuser", 0700), 0);
    const std::string output = CaptureStdout([this]() {
        EXPECT_TRUE(DocumentFile::WriteSafely(*m_pFileSystem, "Link.kmuser", "new"));
        // Opening a pipe for writing normally blocks until a reader appears, and there is none
        // here, so the entry's kind has to be found out before any such open.
        EXPECT_FALSE(DocumentFile::WriteSafely(*m_pFileSystem, "Pipe.kmuser", "new"));
        EXPECT_FALSE(DocumentFile::WriteSafely(*m_pFileSystem, "Folder.kmuser", "new"));
        std::string text;
        // Reading keeps two failures apart: an entry that exists but is no regular file, and a
        // path that could not be opened.
        EXPECT_EQ(DocumentFile::Read(*m_pFileSystem, "Pipe.kmuser", text), DocumentReadResult::NotAFile);
        EXPECT_EQ(DocumentFile::Read(*m_pFileSystem, "Missing.kmuser", text), DocumentReadResult::Unopened);
    });

    struct stat entry{};
    // lstat examines the link itself; stat would follow it and could not show whether the link had
    // been replaced by a file.
    ASSERT_EQ(lstat("Link.kmuser", &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
    EXPECT_EQ(ReadFile("Target.kmuser"), "new");
    // Pipes and directories share one kind, whereas a link is judged by what it leads to and so
    // counts as a file.
    EXPECT_EQ(m_pFileSystem->GetEntryKind("Pipe.kmuser"), FSEntryKind::Other);
    EXPECT_EQ(m_pFileSystem->GetEntryKind("Folder.kmuser"), FSEntryKind::Other);
    EXPECT_EQ(m_pFileSystem->GetEntryKind("Link.kmuser"), FSEntryKind::File);
    EXPECT_EQ(m_pFileSystem->GetEntryKind("Missing.kmuser"), FSEntryKind::Missing);
    // A non-zero result means that the name cannot be found, so the save left no temporary file
    // beside the target.
    EXPECT_NE(access("Target.kmuser.tmp", F_OK), 0);
}
} // namespace
