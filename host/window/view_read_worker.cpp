// One read at a time on the worker, the newest request's result kept, the others dropped.
#include "host/window/view_read_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "platform/runtime/runtime_error.h"

namespace tessil::host {

// Hands the newest request to one thread and its result back through a single slot, both guarded
// by the mutex, while an eventfd tells the poller that the slot was filled. Each request gets a
// number and empties the slot; run reads with the lock released, so request and busy need not wait
// for the read, and stores the result only if its number is still the newest.
ViewReadWorker::ViewReadWorker(ViewReading& reading) : reading_(reading) {
  ready_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (ready_ < 0) platform::raiseError(platform::ErrorNumber::OutOfMemory, "Cannot make the window's read notice");
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    ::close(ready_);
    platform::raiseError(platform::ErrorNumber::OutOfMemory, "Cannot start the window's reading thread");
  }
}

ViewReadWorker::~ViewReadWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
    if (reading_now_) reading_.cancel();
  }
  wake_.notify_one();
  thread_.join();
  ::close(ready_);
}

void ViewReadWorker::request(const std::optional<control::ChartView>& view, int32_t pixelWidth) {
  {
    const std::lock_guard lock(mutex_);
    waiting_ = Request{view, pixelWidth, ++newest_};
    // A result not yet taken goes too, but its notice stays, so takeDone may be woken for nothing.
    done_.reset();
    // The read running is for an older view: it ends soon, and its result is dropped.
    if (reading_now_) reading_.cancel();
  }
  wake_.notify_one();
}

std::optional<ViewReadWorker::Done> ViewReadWorker::takeDone() {
  // The notice is cleared before the slot is emptied; the other way round, a result stored in
  // between would lose its notice.
  uint64_t count = 0;
  while (::read(ready_, &count, sizeof count) < 0 && errno == EINTR) {
  }
  const std::lock_guard lock(mutex_);
  std::optional<Done> done = std::move(done_);
  // A moved-from optional still holds a value, which would keep busy() true.
  done_.reset();
  return done;
}

bool ViewReadWorker::busy() const {
  const std::lock_guard lock(mutex_);
  return waiting_.has_value() || reading_now_ || done_.has_value();
}

void ViewReadWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || waiting_.has_value(); });
    if (stopping_) return;
    const Request request = *waiting_;
    waiting_.reset();
    reading_now_ = true;
    lock.unlock();
    Done done{request.view, nullptr, {}};
    // An exception leaving the thread's function would end the process, so failures become text in
    // the result.
    try {
      done.rows = reading_.read(request.view, request.pixelWidth);
    } catch (const platform::RuntimeError& error) {
      done.error = "error " + std::to_string(error.number()) + ": " + error.description();
    } catch (const std::bad_alloc&) {
      done.error = platform::errorLine(platform::ErrorNumber::OutOfMemory);
    } catch (const std::exception& error) {
      done.error = error.what();
    }
    lock.lock();
    reading_now_ = false;
    if (request.number == newest_ && !stopping_) {
      done_ = std::move(done);
      const uint64_t one = 1;
      while (::write(ready_, &one, sizeof one) < 0 && errno == EINTR) {
      }
    }
  }
}

}  // namespace tessil::host
