#pragma once
// Admits pictures to decoding by the memory their pixels will take, so that
// the pictures in work at once fit the library's in-memory pixel cache
// together. A picture larger than the whole budget waits until it is alone
// and then holds all of it; the part of it that does not fit goes to the
// disk cache. Admission is first come, first served.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace tw::image {

class PixelBudget {
 public:
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();
    explicit operator bool() const { return owner_ != nullptr; }
    std::uint64_t Bytes() const { return bytes_; }

   private:
    friend class PixelBudget;
    Lease(PixelBudget* owner, std::uint64_t bytes) : owner_(owner), bytes_(bytes) {}
    void Release();
    PixelBudget* owner_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit PixelBudget(std::uint64_t total);
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // The budget every compression in the process shares.
  static PixelBudget& Shared();

  // Waits for room for `bytes`, asking keepGoing about every tenth of a
  // second; an empty lease when it said no.
  Lease Acquire(std::uint64_t bytes, const std::function<bool()>& keepGoing);

  std::uint64_t Total() const { return total_; }
  std::uint64_t Held() const;
  // The most ever held at once.
  std::uint64_t Peak() const;

 private:
  void Return(std::uint64_t bytes);
  void SkipCancelled();

  const std::uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // guarded by mutex_
  std::uint64_t held_ = 0;
  std::uint64_t peak_ = 0;
  std::uint64_t nextTicket_ = 0;
  std::uint64_t serving_ = 0;
  std::set<std::uint64_t> cancelledTickets_;
};

// What one compression works on, as far as its header tells.
struct PictureWork {
  std::uint64_t fileBytes = 0;     // the source file, held while it is decoded
  std::uint64_t sourcePixels = 0;
  std::uint64_t outputPixels = 0;  // after a resize
  bool cmyk = false;               // a black channel: 10 bytes a pixel instead of 8
  bool turned = false;             // its orientation asks for a turned copy
  bool png = false;                // the PNG writer works on two copies of its own
  bool jpeg = false;               // optimised coding keeps every coefficient: 3 bytes a pixel
  bool palette = false;            // 8-bit pixels, indices and their encoder copy: 6 bytes a pixel
};

// The bytes a compression holds at its peak, measured on the library's
// decoders and encoders.
std::uint64_t PictureWorkBytes(const PictureWork& work);

}  // namespace tw::image
