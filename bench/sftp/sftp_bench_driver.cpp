// Stand-in for MallowbrineEx in the SFTP benchmark until the program runs
// scripts: one TSFTPClient transfer, timed from Open to Close.
//   sftp_bench_driver PORT USER CLIENT_KEY HOST_KEY_PUB DATA_DIR up|down LOCAL REMOTE
#include "runner/clients/sftp/TSFTPClient.h"
#include "runner/core/TMF.h"
#include "runner/trust/ServerKey.h"
#include "runner/trust/SshTrustStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 9) {
        std::fprintf(stderr, "usage: %s PORT USER CLIENT_KEY HOST_KEY_PUB DATA_DIR up|down LOCAL REMOTE\n",
                     argv[0]);
        return 2;
    }
    mb::MF().CmAppData = a[5];
    mb::MF().SyncUI = false;
    QFile pub(a[4]);
    if (!pub.open(QIODevice::ReadOnly))
        return 2;
    const auto key = mb::ServerKey::parse(pub.readAll());
    if (!key || !mb::SshTrustStore::save(a[5] + QStringLiteral("/SSHSrvKeys"), QStringLiteral("127.0.0.1"),
                                         a[1].toInt(), *key))
        return 2;
    QElapsedTimer clock;
    clock.start();
    mb::TSFTPClient c;
    c.setServerPort(a[1].toInt());
    c.setUsername(a[2]);
    if (!c.AddPK(a[3]) || !c.Open())
        return 1;
    const bool ok = a[6] == QStringLiteral("up") ? c.Upload(a[7], a[8], true, mb::feaOverwrite)
                                                 : c.Download(a[7], a[8], true, mb::feaOverwrite);
    c.Close();
    std::printf("%.3f\n", double(clock.elapsed()) / 1000.0);
    return ok ? 0 : 1;
}
