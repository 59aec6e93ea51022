/*
 * Filters the wrapped platform by the chosen path list. Enumeration keeps only the listed
 * interfaces, and open() refuses an unlisted path with a default OpenResult without asking the
 * platform.
 */
#include "selectedplatform.h"

SelectedPlatform::SelectedPlatform(std::shared_ptr<HidPlatform> platform, const QStringList &paths)
    : m_platform(std::move(platform)), m_paths(paths)
{
}

std::vector<HidPlatform::InterfacePath> SelectedPlatform::interfacePaths(quint16 vendorId,
                                                                         quint16 productId)
{
    std::vector<InterfacePath> chosen;
    for (const InterfacePath &path : m_platform->interfacePaths(vendorId, productId))
        if (m_paths.contains(path.path))
            chosen.push_back(path);
    return chosen;
}

HidPlatform::OpenResult SelectedPlatform::open(const QString &path, bool exclusive)
{
    if (!m_paths.contains(path))
        return OpenResult{};
    OpenResult result = m_platform->open(path, exclusive);
    // A sharing violation on any chosen path sets the flag, and nothing here clears it again.
    if (result.status == OpenStatus::SharingViolation)
        m_sawSharingViolation.store(true);
    return result;
}
