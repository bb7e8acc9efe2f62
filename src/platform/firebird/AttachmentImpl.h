#pragma once

// Private to the layer: the state shared by attachments, transactions and statements.

#include "platform/firebird/Attachment.h"
#include "platform/firebird/Internal.h"

namespace zv::fb {

struct Attachment::Impl {
    Client *client = nullptr;
    detail::Ref<Firebird::IAttachment> att;
    QString charset;
    detail::TextCodec codec;
    int charsetId = -1;
};

struct Transaction::Impl {
    Client *client = nullptr;
    detail::Ref<Firebird::ITransaction> tra;
};

} // namespace zv::fb
