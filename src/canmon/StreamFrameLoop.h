#pragma once
// The frame loop of one decoder tick: takes whole, verified stream frames off the front of the
// bytes received in LOG mode.
#include <string>

#include "canmon/StreamFrame.h"

namespace tv {

// What the loop hands out. The caller keeps the order counter, capture line, display line inside
// AcceptFrame and takes the time there.
class StreamFrameSink {
public:
    virtual ~StreamFrameSink() = default;
    // One accepted frame; `frame` is only valid during the call.
    virtual void AcceptFrame(const StreamFrameTexts& frame) = 0;
    // One byte dropped because no frame starts there.
    virtual void DropByte() {}
    // Called after every dropped byte: where the program lets pending messages run. Returning
    // false stops the loop there (for example when LOG mode was left meanwhile); the bytes not
    // yet dropped stay in the buffer.
    virtual bool ProcessMessages() { return true; }
};

enum class FrameLoopEnd {
    NeedMoreBytes,  // the buffer is empty or ends in the first part of a candidate frame
    Stopped,        // ProcessMessages returned false
};

// Whether `frame` (its first byte is its length, and it is that long) is a stream frame: a length
// of 5..15, a matching checksum, and at least one identifier byte more than its header for a
// 29-bit frame (five bytes would leave -1 data bytes).
bool IsStreamFrame(std::string_view frame);

// What the loop knows of the front of the buffer from one tick to the next.
struct StreamFrameLoopState {
    // The front follows a frame the loop accepted. False at the start of a stream and after
    // dropped bytes: where the stream stands is not known then.
    bool aligned = false;
};

// Runs the loop over `buffer`. Every position is a candidate whose length byte is 5..15: the loop
// accepts it once it has arrived whole if it is a stream frame. Otherwise it drops that one byte
// and examines the next position, so a bad byte costs only the frame it is in, and a stream
// joined in the middle of a frame finds the next frame. A candidate that has not arrived whole
// waits for its bytes when it follows a frame (its own bytes may look like a frame); after
// dropped bytes its length byte may be one more bad byte, so when a whole stream frame already
// starts after it within the buffer, it is dropped and that frame is taken now instead of after
// bytes that a quiet bus may never send. Consumed bytes are erased from the front of `buffer`
// when the loop returns; a partial candidate stays for the next tick, with `state`.
// The sink must not change `buffer` during its calls; a caller whose message processing may touch
// the shared buffer hands in a buffer of its own and merges afterwards.
FrameLoopEnd RunStreamFrameLoop(std::string& buffer, StreamFrameSink& sink,
                                StreamFrameLoopState& state);
// A buffer on its own, whose front is not known to follow a frame.
FrameLoopEnd RunStreamFrameLoop(std::string& buffer, StreamFrameSink& sink);

}  // namespace tv
