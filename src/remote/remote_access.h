#pragma once
// Who may use the remote panels: the file "remote-access" beside the settings file holds one random token per
// role ("viewer TOKEN", "operator TOKEN"). The program makes it at the first serving, readable by its owner
// only, and reads it again at each login, so a token is changed by editing the file. There is no built-in
// token: a file that others may read or write, a symbolic link, a role without a token or a short token is
// refused with the reason.

#include <QByteArrayView>
#include <QString>

namespace zenir {

enum class RemoteRole { None, Viewer, Operator };

// Tokens shorter than this are refused: a token the program makes has 43 characters (256 random bits), and
// one typed by hand must have at least about 128 bits.
inline constexpr int kMinTokenLength = 22;

// The file's name beside the settings file `config_path`.
QString remote_access_path(const QString& config_path);

struct RemoteAccessCheck {
    QString error;        // why the file cannot be used; empty when it can
    bool created = false; // the file was made just now
};

// Makes the file with two fresh tokens when there is none at `path`, else checks the one that is there.
RemoteAccessCheck prepare_remote_access(const QString& path);

// The role whose token `token` is, read from the file now; None when it matches no role or the file cannot
// be used (then `error` says why). The comparison takes the same time whatever the token.
RemoteRole role_for_token(const QString& path, QByteArrayView token, QString* error = nullptr);

// The role as the audit and the page name it: "viewer", "operator", "-" for none.
QString role_name(RemoteRole role);

// A fresh token: 256 bits from the system's cryptographic generator, base64url without padding.
QByteArray new_remote_token();

} // namespace zenir
