#include "print/PageLayout.h"

std::vector<PageRows> paginate(const std::vector<double>& rowHeights, double bodyHeight)
{
    std::vector<PageRows> pages;
    PageRows page;
    double used = 0;
    const int rows = static_cast<int>(rowHeights.size());
    for (int r = 0; r < rows; ++r) {
        const double height = rowHeights[r];
        if (page.count > 0 && used + height > bodyHeight) {
            pages.push_back(page);
            page = {r, 0};
            used = 0;
        }
        ++page.count;
        used += height;
    }
    pages.push_back(page);
    return pages;
}
