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
    // Called after every byte dropped while resynchronising: where the program lets pending
    // messages run. Returning false stops the loop there (for example when LOG mode was left
    // meanwhile); the bytes not yet dropped stay in the buffer.
    virtual bool ProcessMessages() { return true; }
};

enum class FrameLoopEnd {
    NeedMoreBytes,  // the buffer is empty or holds less than the next frame's length
    LongFrame,      // a frame longer than 15 bytes with a good checksum: one byte dropped, the
                    // tick ends here
    Stopped,        // ProcessMessages returned false
};

// Runs the loop over `buffer`. A frame is accepted when its length byte is 5..15 and its checksum
// matches. After a length byte of 4 or less or a wrong checksum, bytes are dropped one at a time
// until a length byte of 5..13 heads the buffer, and that candidate is dropped unexamined. Consumed
// bytes are erased from the front of `buffer` when the loop returns; a partial frame stays for the
// next tick.
// The sink must not change `buffer` during its calls; a caller whose message processing may touch
// the shared buffer hands in a buffer of its own and merges afterwards.
FrameLoopEnd RunStreamFrameLoop(std::string& buffer, StreamFrameSink& sink);

}  // namespace tv
