// Pages of the top bar.
#include "Catalogue.h"

namespace gallery {

void addTopBarPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
