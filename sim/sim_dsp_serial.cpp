/*
 * Decodes the program's serial bytes one at a time, so a command may be split over several chunks.
 * The hook set on the pty brings chunks to feed(), whose state machine sorts them into code loads
 * and single parameter writes and logs the raw bytes beside that.
 */
#include "sim/sim_dsp_serial.h"

#include <algorithm>

#include "common/clock.h"
#include "sim/sim_dsp_pty.h"

namespace tarvik {

namespace {
constexpr uint8_t GoTail[6] = {'$', 'G', 'O', 0x00, 0x00, 0x0D};
}

SimDspDirectLoad::SimDspDirectLoad(SimDspPty& pty, Clock& clock) : clock_(clock)
{
    params.fill(-1);
    auto previous = pty.onBytes;
    // The lambda holds this, so the object must live as long as the pty can still call the hook.
    pty.onBytes = [this, previous](const uint8_t* d, size_t n) {
        if (previous) previous(d, n);
        feed(d, n);
    };
}

void SimDspDirectLoad::feed(const uint8_t* d, size_t n)
{
    // Read once per chunk, so bytes that arrive together share one time.
    const int64_t now = clock_.nowMs();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = d[i];
        bytes.push_back({c, now});
        switch (state_) {
        case State::Idle:
            if (c == 0x7E) state_ = State::Number;
            break;
        case State::Number:
            number_ = c;
            state_ = State::Value;
            break;
        case State::Value:
            // Number 0x6F with any value but 0 is an ordinary parameter write.
            if (number_ == 0x6F && c == 0x00) {
                loadedImage.clear();
                loadComplete = false;
                state_ = State::Image;
            } else {
                paramWrites.emplace_back(number_, c);
                params[number_] = c;
                state_ = State::Idle;
            }
            break;
        case State::Image:
            loadedImage.push_back(c);
            // The tail is looked for after each byte, so 10 image bytes and the 6 tail bytes end
            // the load at size 16, cut back to 10.
            if (loadedImage.size() >= 6 &&
                std::equal(std::begin(GoTail), std::end(GoTail), loadedImage.end() - 6)) {
                loadedImage.resize(loadedImage.size() - 6);
                loadComplete = true;
                ++loads;
                state_ = State::Idle;
            }
            break;
        }
    }
}

}  // namespace tarvik
