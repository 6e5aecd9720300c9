#pragma once

#include <QByteArray>

namespace platform {

// What a file carries beside its bytes, its mode and its owner: extended attributes, the POSIX
// ACL among them (system.posix_acl_access, which also decides the group bits of the mode). A
// result renamed over a file must carry the file's, as the file itself would after a copy over
// it; a result made elsewhere for a new name, those a new file in the target's folder gets.
//
// Gives the open file to the extended attributes of from and no others: each of from's that to
// lacks or holds otherwise is set, each of to's that from lacks is removed, but for the security
// labels the system gives every new file. Left out on purpose: security.capability, a privilege
// given to the old content, which writing over the file would drop too. False (errno set) when
// one cannot be read or set by us, or describes the old content (security.ima, security.evm,
// which only the kernel may write again): then only writing over the old file keeps them. A
// file system without extended attributes has nothing to keep. Attributes hidden from us
// (trusted.* for all but root) cannot be seen, and so are not kept.
bool copyAttributes(const QByteArray &fromPath, int to); // the file at fromPath, links not followed
bool copyAttributes(int from, int to);

} // namespace platform
