#pragma once
// Compressions running at once share the processor's threads: each takes
// its share for its parallel loops, all of them when it runs alone. A
// compression takes its share when its parallel work begins and keeps it:
// threads that join later spin at the loops' barriers, and on a busy
// machine that costs more than they bring.
namespace tw::image {

class ProcessorShare {
 public:
  // Counts one running compression for as long as it lives.
  class Seat {
   public:
    Seat();
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
  };

  // The threads one running compression may use now; all of them with none
  // counted.
  static int Threads();
};

}  // namespace tw::image
