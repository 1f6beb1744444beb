#pragma once

#include "client/core/api_error.h"

namespace veltora::core::envelope {

// interpret() for a reply whose payload its caller reads as a stream: a 2xx body's envelope
// members (`success`, `error`, `message`, `code`) are read in place and `data` is stepped over,
// so no document of the whole reply is ever built; `body` keeps the bytes. Other statuses carry
// small bodies and are read as usual.
ApiReply interpretRaw(int status, const HeaderList &headers, const QByteArray &body);

} // namespace veltora::core::envelope
