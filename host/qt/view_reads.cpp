// Reads on threads of their own, their outcomes posted back to the widget's event loop.
#include "host/qt/view_reads.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace tessil::qt {

namespace {

// An older read not yet ended is cancelled again this often.
constexpr int kRecancelMs = 10;
// How long the destructor waits for the reads to end.
constexpr auto kLongestWait = std::chrono::seconds(1);

}  // namespace

// Shared by the list, the thread's closure and the queued call, so it outlives whichever lets go
// first. Once the thread runs, both sides touch it at once; ended is atomic for that reason.
struct ViewReads::Read {
  std::unique_ptr<ViewReader> reader;
  View view;
  int32_t pixelWidth = 0;
  uint64_t generation = 0;
  std::atomic<bool> ended{false};
  std::thread thread;
};

// What a read's thread reaches the widget through; the owner is gone once it is null.
struct ViewReads::Link {
  std::mutex mutex;
  QObject* context = nullptr;
  ViewReads* owner = nullptr;
};

ViewReads::ViewReads(QObject& context, std::function<void(Outcome)> deliver)
    : link_(std::make_shared<Link>()), deliver_(std::move(deliver)) {
  link_->context = &context;
  link_->owner = this;
  QObject::connect(&recancel_, &QTimer::timeout, &context, [this] { cancelOlder(); });
}

ViewReads::~ViewReads() {
  {
    // Under the lock, a thread has either posted its call already or will find context null and
    // post nothing.
    const std::lock_guard<std::mutex> lock(link_->mutex);
    link_->context = nullptr;
    link_->owner = nullptr;
  }
  // One deadline covers all the reads together, not a second for each.
  const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
  for (const std::shared_ptr<Read>& read : reads_) {
    while (!read->ended && std::chrono::steady_clock::now() < giveUp) {
      read->reader->cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A std::thread destroyed while still joinable ends the process, so each is joined or
    // detached.
    if (read->ended)
      read->thread.join();
    else
      read->thread.detach();  // it holds what it needs, and tells nobody
  }
}

void ViewReads::start(std::unique_ptr<ViewReader> reader, const View& view) { launch(std::move(reader), view, false); }

void ViewReads::startWhole(std::unique_ptr<ViewReader> reader, const View& view) {
  launch(std::move(reader), view, true);
}

void ViewReads::launch(std::unique_ptr<ViewReader> reader, const View& view, bool whole) {
  // Raised before cancelOlder(), so every read already listed counts as older.
  ++generation_;
  cancelOlder();
  auto read = std::make_shared<Read>();
  read->reader = std::move(reader);
  read->view = view;
  read->pixelWidth = read->reader->pixelWidth();
  read->generation = generation_;
  // The closure holds the read and the link but not this, so a detached thread can outlive the
  // object.
  read->thread = std::thread([read, whole, link = link_] {
    Outcome outcome{read->view, std::nullopt, 0, {}};
    try {
      outcome.rows = whole ? read->reader->readWhole() : read->reader->read(read->view, read->pixelWidth);
    } catch (const Error& error) {
      outcome.errorNumber = error.number();
      outcome.description = error.description();
    } catch (const std::bad_alloc&) {
      outcome.errorNumber = 7;
      outcome.description = "Out of memory";
    }
    read->ended = true;
    // Held through the post, so the destructor cannot clear context between the check and its use.
    const std::lock_guard<std::mutex> lock(link->mutex);
    if (link->context == nullptr) return;
    QMetaObject::invokeMethod(
        link->context,
        [read, link, outcome = std::make_shared<Outcome>(std::move(outcome))] {
          // The destructor may have run since the post. It runs on this same thread, so owner is
          // read without the lock.
          if (link->owner != nullptr) link->owner->finished(read, std::move(*outcome));
        },
        Qt::QueuedConnection);
  });
  // Listing it after its thread has started is in time: finished() comes through this thread's
  // event loop, so not before launch() returns.
  reads_.push_back(std::move(read));
  awaited_ = true;
}

void ViewReads::forget() {
  // No read carries the new number, so the newest is cancelled along with the rest.
  ++generation_;
  awaited_ = false;
  cancelOlder();
}

void ViewReads::cancelOlder() {
  bool running = false;
  for (const std::shared_ptr<Read>& read : reads_)
    if (read->generation != generation_ && !read->ended) {
      read->reader->cancel();
      running = true;
    }
  // The timer runs only while an older read has yet to end.
  if (!running)
    recancel_.stop();
  else if (!recancel_.isActive())
    recancel_.start(kRecancelMs);
}

void ViewReads::finished(const std::shared_ptr<Read>& read, Outcome outcome) {
  // The thread posted this call as its last step, so the wait is short.
  read->thread.join();
  // The queued call still holds the read, so it stays valid after leaving the list.
  reads_.erase(std::remove(reads_.begin(), reads_.end(), read), reads_.end());
  // With reads 1 and 2 started, generation_ is 2, and read 1 is dropped here whenever it ends.
  if (read->generation != generation_ || !awaited_) return;
  // Cleared before delivering, so a read started from within deliver_ stays awaited.
  awaited_ = false;
  deliver_(std::move(outcome));
}

}  // namespace tessil::qt
