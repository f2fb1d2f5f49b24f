// The debug log file that the module logger writes to once an api object exists.
#pragma once

#include <ostream>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Point the module logger at the debug log stream, attaching a log file unless `debug` reads "False".
///
/// A text names the file under ./vxsdk2/logs; True gives "<local time> -<pid>.log"; anything else goes through
/// str(). Only one file can be attached at a time, by the api object `owner`: while another owner's file is
/// attached, a request for a file throws std::logic_error "chain complete" (the stream chain's text for a second
/// device) before anything is opened: the other file is neither truncated nor detached.
void SetupDebugLog(pybind11::handle debug, const void* owner);

/// Stop logging: detach the logger, flush and drop the file device and close the file. While the attached
/// file belongs to another owner, nothing happens: one api object's close never ends another one's log.
void TeardownDebugLog(const void* owner);

/// The stream the module logger writes to while an api object is open (lines vanish without a device).
std::ostream& DebugLogStream();

}  // namespace VxSdk2
