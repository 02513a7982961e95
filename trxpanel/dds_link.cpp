/*
 * Runs the status and command exchanges and decodes each block that was read to check it before
 * marking it fit to show. A rejected block stays in the result, with the reason noted on the
 * backend.
 */
#include "trxpanel/dds_link.h"

#include "link/usb_session.h"
#include "trxpanel/status_check.h"

namespace tarvik {

DdsStatusRead readDdsStatus(TUsb& usb)
{
    DdsStatusRead r;
    r.ok = readDdsStatusBlock(usb, r.block.data());
    if (r.ok) {
        const std::string problem = statusProblem(DdsStatus::decode(r.block.data()));
        if (!problem.empty()) {
            usb.device().backend().note("DDS status not shown: " + problem);
            r.ok = false;
        }
    }
    return r;
}

DdsCommandResult runDdsCommandExchange(TUsb& usb, const DdsCommand& cmd)
{
    DdsCommandResult r;
    bool read = false;
    r.written = runDdsCommand(usb, cmd, r.status.block.data(), &read);
    // Without a status read, status.ok keeps its default of false. A rejected status does not
    // clear written, because the command itself did go out.
    if (r.written && read) {
        const std::string problem = statusProblem(DdsStatus::decode(r.status.block.data()));
        if (!problem.empty()) usb.device().backend().note("DDS status not shown: " + problem);
        r.status.ok = problem.empty();
    }
    return r;
}

}  // namespace tarvik
