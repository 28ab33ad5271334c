/*
 * Checks the message loop of BLooper from outside: delivery and order, choice of handler, locking,
 * and the ways a looper ends. Test threads post messages, the looper's thread records them in a
 * RecordingLooper or Recorder, and WaitForIdle marks the point where the records are complete.
 * Loopers are created on the heap because Quit deletes them, so results needed afterwards live in
 * atomics owned by the test. A new looper is locked by its maker until Run, and once it runs, a
 * test must lock it before calling Quit.
 */
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "Errors.h"
#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "Watchdog.h"

namespace {

// Records what reaches it; the test reads the record once the looper is idle.
class Recorder : public BHandler {
public:
	explicit Recorder(const char* name = "recorder") : BHandler(name) {}
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(mutex);
		codes.push_back(message->what);
		// One message handled without the looper's lock turns this false for good, so checking it
		// once at the end covers them all.
		lockedWhileHandling = lockedWhileHandling && Looper() != nullptr && Looper()->IsLocked();
		if (message->what == 'ask ')
			message->SendReply('ansr');
	}
	std::vector<uint32> Codes()
	{
		// Returns a copy made under the mutex, so the caller can compare it while the looper
		// thread goes on recording.
		std::lock_guard<std::mutex> guard(mutex);
		return codes;
	}

	std::mutex mutex;
	std::vector<uint32> codes;
	bool lockedWhileHandling = true;
};

class RecordingLooper : public BLooper {
public:
	// The flag is written in the destructor, so it must outlive the looper.
	explicit RecordingLooper(std::atomic<bool>* deleted = nullptr, bool agreeToQuit = true)
		: BLooper("recording"), fDeleted(deleted), fAgree(agreeToQuit)
	{
	}
	~RecordingLooper() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}
	void MessageReceived(BMessage* message) override
	{
		// Keeps the looper's thread busy, and the looper locked, until a test sets release;
		// started tells the test that this state has been reached.
		if (message->what == 'blok') {
			started = true;
			while (!release)
				snooze(1000);
			return;
		}
		if (message->what == 'quit') {
			Quit();
			handledAfterQuitCall = true;  // Quit on the own thread returns
			return;
		}
		int32 sender = 0, sequence = 0;
		if (message->FindInt32("sender", &sender) == B_OK
			&& message->FindInt32("sequence", &sequence) == B_OK) {
			// Counted before the mutex is taken: a second thread in here would raise the count to
			// 2 even while it waits for the mutex.
			int active = ++fActive;
			maxActive = std::max(maxActive.load(), active);
			std::lock_guard<std::mutex> guard(mutex);
			received.emplace_back(sender, sequence);
			fActive--;
			return;
		}
		std::lock_guard<std::mutex> guard(mutex);
		codes.push_back(message->what);
		if (handledCount != nullptr)
			(*handledCount)++;
	}
	bool QuitRequested() override { return fAgree; }

	std::mutex mutex;
	std::vector<std::pair<int32, int32>> received;
	std::vector<uint32> codes;
	std::atomic<bool> started{false};
	std::atomic<bool> release{false};
	std::atomic<int> maxActive{0};
	std::atomic<bool> handledAfterQuitCall{false};
	std::atomic<int>* handledCount = nullptr;  // outlives the looper

private:
	std::atomic<bool>* fDeleted;
	bool fAgree;
	std::atomic<int> fActive{0};
};

// In microseconds, so ten seconds.
constexpr bigtime_t kIdle = 10000000;

}  // namespace

TEST(Looper, ManySendersNothingLostEachInItsOrder)
{
	Watchdog dog("many senders");
	std::atomic<bool> deleted{false};
	auto* looper = new RecordingLooper(&deleted);
	looper->Run();

	constexpr int kSenders = 8;
	constexpr int kEach = 2000;
	std::vector<std::thread> senders;
	for (int s = 0; s < kSenders; s++) {
		senders.emplace_back([looper, s] {
			BMessenger messenger(looper);
			for (int i = 0; i < kEach; i++) {
				BMessage message('data');
				message.AddInt32("sender", s);
				message.AddInt32("sequence", i);
				// Half through the looper, half through a messenger.
				status_t status = (i % 2) ? looper->PostMessage(&message)
										  : messenger.SendMessage(&message);
				// A failed assertion leaves just this lambda; the total checked below then exposes
				// the missing messages.
				ASSERT_EQ(status, B_OK);
			}
		});
	}
	// Joining first ensures that everything has been posted before the wait for idle begins.
	for (auto& t : senders)
		t.join();
	ASSERT_EQ(BLooper::WaitForIdle(kIdle), B_OK);

	// Holds the sequence number expected next from each sender. After 0 and 1 from sender 3,
	// next[3] is 2, so a lost, repeated or swapped message fails at once.
	std::vector<int32> next(kSenders, 0);
	{
		// The guard's block ends before Quit, because the mutex is part of the looper that Quit
		// deletes.
		std::lock_guard<std::mutex> guard(looper->mutex);
		ASSERT_EQ(looper->received.size(), size_t(kSenders * kEach));
		for (auto [sender, sequence] : looper->received) {
			ASSERT_EQ(sequence, next[sender]) << "sender " << sender << " out of order";
			next[sender]++;
		}
	}
	EXPECT_EQ(looper->maxActive.load(), 1) << "messages were handled concurrently";

	ASSERT_TRUE(looper->Lock());
	// Called from another thread, Quit returns after the looper is deleted, so the flag can be
	// read right away.
	looper->Quit();
	EXPECT_TRUE(deleted);
}

TEST(Looper, PostingTargetsTheLooperAHandlerOrAReplyHandler)
{
	Watchdog dog("targets");
	auto* looper = new RecordingLooper;
	Recorder handler("inner"), replies("replies"), stranger("stranger");
	looper->AddHandler(&handler);
	looper->AddHandler(&replies);
	looper->Run();

	auto* other = new RecordingLooper;
	other->Run();
	// This looper already runs, so adding a handler needs the lock; the first looper got its
	// handlers before Run, while its maker still held it.
	ASSERT_TRUE(other->Lock());
	other->AddHandler(&stranger);
	other->Unlock();

	EXPECT_EQ(looper->PostMessage('bare'), B_OK);
	BMessage withField('fild');
	withField.AddString("text", "x");
	EXPECT_EQ(looper->PostMessage(&withField), B_OK);
	EXPECT_EQ(looper->PostMessage('hndl', &handler), B_OK);
	BMessage ask('ask ');
	EXPECT_EQ(looper->PostMessage(&ask, &handler, &replies), B_OK);
	// The handler belongs to the other looper, so the post is refused and nothing is queued.
	EXPECT_EQ(looper->PostMessage('nope', &stranger), B_MISMATCHED_VALUES);
	// The reply to 'ask ' is sent while that message is being handled, so the looper is not idle
	// before 'ansr' has been handled too.
	ASSERT_EQ(BLooper::WaitForIdle(kIdle), B_OK);

	{
		std::lock_guard<std::mutex> guard(looper->mutex);
		EXPECT_EQ(looper->codes, (std::vector<uint32>{'bare', 'fild'}));
	}
	EXPECT_EQ(handler.Codes(), (std::vector<uint32>{'hndl', 'ask '}));
	EXPECT_EQ(replies.Codes(), (std::vector<uint32>{'ansr'}));
	EXPECT_TRUE(handler.lockedWhileHandling);
	EXPECT_TRUE(stranger.Codes().empty());

	ASSERT_TRUE(other->Lock());
	// The handlers are local variables, so they are detached before Quit deletes their looper.
	other->RemoveHandler(&stranger);
	other->Quit();
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	looper->RemoveHandler(&replies);
	looper->Quit();
}

TEST(Looper, UnhandledMessagesGoToTheNextHandlerAndDeletedHandlersGetNothing)
{
	Watchdog dog("chain");
	auto* looper = new RecordingLooper;
	Recorder parent("parent");
	auto* child = new Recorder("child");
	looper->AddHandler(&parent);
	looper->AddHandler(child);
	// Were 'late' still passed along this chain, it would show up in the parent's record.
	child->SetNextHandler(&parent);

	// A plain BHandler passes everything on.
	BHandler passer("passer");
	looper->AddHandler(&passer);
	passer.SetNextHandler(&parent);
	looper->Run();

	EXPECT_EQ(looper->PostMessage('pass', &passer), B_OK);
	// Holding the lock keeps the looper from dispatching 'late' until the child is gone.
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->PostMessage('late', child), B_OK);
	delete child;  // before the message is handled
	looper->Unlock();
	ASSERT_EQ(BLooper::WaitForIdle(kIdle), B_OK);
	EXPECT_EQ(parent.Codes(), (std::vector<uint32>{'pass'}));

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&parent);
	looper->RemoveHandler(&passer);
	looper->Quit();
}

TEST(Looper, LockIsRecursiveAndTimedLockFailsWhileDispatching)
{
	Watchdog dog("locks");
	auto* looper = new RecordingLooper;
	EXPECT_TRUE(looper->IsLocked()) << "a new looper is locked by its maker";
	looper->Run();
	EXPECT_FALSE(looper->IsLocked());

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	// The owner gets the lock even with a zero timeout, and it counts as a third level, hence
	// three unlocks.
	EXPECT_EQ(looper->LockWithTimeout(0), B_OK);
	looper->Unlock();
	looper->Unlock();
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());

	looper->PostMessage('blok');
	// Without this wait the lock attempts could come before 'blok' is dispatched, and succeed.
	while (!looper->started)
		snooze(1000);
	// A zero timeout reports that it would block, while a real one, here 10 ms, reports that time
	// ran out.
	EXPECT_EQ(looper->LockWithTimeout(0), B_WOULD_BLOCK);
	EXPECT_EQ(looper->LockWithTimeout(10000), B_TIMED_OUT);
	EXPECT_FALSE(looper->IsLocked());
	looper->release = true;
	EXPECT_EQ(looper->LockWithTimeout(5000000), B_OK);
	looper->Quit();
}

TEST(Looper, QuitFromOutsideHandlesWhatWasQueuedThenDeletes)
{
	Watchdog dog("quit");
	std::atomic<bool> deleted{false};
	std::atomic<int> handled{0};
	auto* looper = new RecordingLooper(&deleted);
	looper->handledCount = &handled;
	looper->Run();
	looper->PostMessage('blok');
	// The sum changes the last character, from 'q000' up to 'q00a' for i = 49, so no code matches
	// 'blok' or 'quit'.
	for (uint32 i = 0; i < 50; i++)
		looper->PostMessage('q000' + i);
	while (!looper->started)
		snooze(1000);

	std::thread releaser([looper] {
		snooze(20000);
		// The releaser's last use of the looper. Lock below cannot succeed before it, so the
		// looper is not deleted too early.
		looper->release = true;
	});
	// Quit needs the lock: it waits until the blocking message is done.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	releaser.join();
	EXPECT_TRUE(deleted);
	// 'blok' returns before the counter, so the 50 queued messages make exactly 50.
	EXPECT_EQ(handled.load(), 50);
	EXPECT_EQ(BLooper::WaitForIdle(kIdle), B_OK);
}

TEST(Looper, QuitRequestedDecidesAndQuitOnOwnThreadEndsAfterTheMessage)
{
	Watchdog dog("quit requested");
	std::atomic<bool> refusedDeleted{false}, agreedDeleted{false}, selfDeleted{false};
	auto* refusing = new RecordingLooper(&refusedDeleted, false);
	auto* agreeing = new RecordingLooper(&agreedDeleted, true);
	auto* self = new RecordingLooper(&selfDeleted);
	refusing->Run();
	agreeing->Run();
	self->Run();
	// Made while the looper is alive, to see later how a messenger behaves once its target is
	// gone.
	BMessenger toSelf(self);

	refusing->PostMessage(B_QUIT_REQUESTED);
	agreeing->PostMessage(B_QUIT_REQUESTED);
	self->PostMessage('quit');
	ASSERT_EQ(BLooper::WaitForIdle(kIdle), B_OK);
	EXPECT_FALSE(refusedDeleted);
	EXPECT_TRUE(agreedDeleted);
	EXPECT_TRUE(selfDeleted);

	// Messengers notice that their looper is gone.
	EXPECT_FALSE(toSelf.IsValid());
	EXPECT_FALSE(toSelf.LockTarget());
	EXPECT_EQ(toSelf.SendMessage('gone'), B_BAD_PORT_ID);

	ASSERT_TRUE(refusing->Lock());
	// A direct Quit does not ask QuitRequested, so it ends even the looper that refuses.
	refusing->Quit();
	EXPECT_TRUE(refusedDeleted);
}

TEST(Looper, NeverRunLooperIsDeletedByQuit)
{
	std::atomic<bool> deleted{false};
	auto* looper = new RecordingLooper(&deleted);
	looper->PostMessage('wait');
	// No Lock is needed, since the maker still holds the looper. With no loop running, Quit drops
	// 'wait' and deletes the looper.
	looper->Quit();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(BLooper::WaitForIdle(kIdle), B_OK) << "dropped messages still counted";
}
