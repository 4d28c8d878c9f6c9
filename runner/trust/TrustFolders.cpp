#include "runner/trust/TrustFolders.h"

#include "runner/core/TMF.h"
#include "shared/platform/DataPaths.h"

namespace mb {

QString trustFolder(const QString& name) {
    QString root = MF().CmAppData.isEmpty() ? dataDir() : MF().CmAppData;
    while (root.endsWith(u'/') && root.size() > 1)
        root.chop(1);
    return root + u'/' + name;
}

} // namespace mb
