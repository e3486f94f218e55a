/*
 * Hands out leases on a shared byte budget in ticket order. Acquire takes a ticket and waits under
 * the mutex until that ticket is being served and its bytes fit, then counts the bytes as held.
 * The returned Lease gives them back through Return when it is destroyed or assigned over. A
 * waiter that gives up passes its turn on: at once if it is being served, otherwise through
 * cancelledTickets_. PictureWorkBytes estimates what to ask for.
 */
#include "platform/image/PixelBudget.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/image/CMagickRuntime.h"

namespace tw::image {

// Moving empties the source, so only one Lease ever returns the bytes.
PixelBudget::Lease::Lease(Lease&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

PixelBudget::Lease& PixelBudget::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = std::exchange(other.owner_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

PixelBudget::Lease::~Lease() { Release(); }

void PixelBudget::Lease::Release() {
  if (owner_ != nullptr) owner_->Return(bytes_);
  owner_ = nullptr;
  bytes_ = 0;
}

// A total of 0 becomes 1 so that the clamp in Acquire always has a low bound no greater than its
// high bound.
PixelBudget::PixelBudget(std::uint64_t total) : total_(std::max<std::uint64_t>(total, 1)) {}

PixelBudget& PixelBudget::Shared() {
  static PixelBudget budget(CMagickRuntime::kMemoryBudget);
  return budget;
}

PixelBudget::Lease PixelBudget::Acquire(std::uint64_t bytes, const std::function<bool()>& keepGoing) {
  // A request larger than the budget is cut to the whole budget, so it gets in once held_ is 0; a
  // request of 0 counts as 1, so its lease is never empty. Example: total 100 and bytes 250 give
  // wanted 100.
  const std::uint64_t wanted = std::clamp<std::uint64_t>(bytes, 1, total_);
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  while (serving_ != ticket || held_ + wanted > total_) {
    // keepGoing is asked only after a full 100 ms without a notification, and outside the lock, so
    // a slow callback cannot hold up Return or other waiters.
    if (changed_.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
      lock.unlock();
      const bool goOn = !keepGoing || keepGoing();
      lock.lock();
      if (!goOn) {
        // Let the later tickets past this one.
        if (serving_ == ticket) ++serving_;
        else cancelledTickets_.insert(ticket);
        SkipCancelled();
        changed_.notify_all();
        return {};
      }
    }
  }
  ++serving_;
  SkipCancelled();
  held_ += wanted;
  peak_ = std::max(peak_, held_);
  changed_.notify_all();
  return Lease(this, wanted);
}

void PixelBudget::SkipCancelled() {
  while (cancelledTickets_.erase(serving_) != 0) ++serving_;
}

void PixelBudget::Return(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  // The min keeps held_ from wrapping below zero.
  held_ -= std::min(held_, bytes);
  changed_.notify_all();
}

std::uint64_t PixelBudget::Held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::uint64_t PixelBudget::Peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

std::uint64_t PictureWorkBytes(const PictureWork& work) {
  const std::uint64_t perPixel = work.cmyk ? 10 : 8;
  const std::uint64_t source = work.sourcePixels * perPixel;
  const std::uint64_t output = work.outputPixels * perPixel;
  const bool resized = work.outputPixels != work.sourcePixels;
  // Turning and resizing each make a new picture beside the one they start from.
  const std::uint64_t copy = std::max(work.turned ? source : 0, resized ? output : 0);
  // Example: a 1000x1000 RGB picture resized to 500x500 for JPEG, not turned, needs source
  // 8,000,000, copy 2,000,000 and JPEG 750,000 bytes, so 10,750,000 plus fileBytes.
  return work.fileBytes + source + copy + (work.png ? 2 * output : 0) + (work.jpeg ? 3 * work.outputPixels : 0) +
         (work.palette ? 6 * work.outputPixels : 0);
}

}  // namespace tw::image
