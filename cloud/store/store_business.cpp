/*
 * Gives the SQL that turns "business_x/7/a/1" into "business_x/7", and "business_x" or
 * "business_/7" into an empty string.
 */
#include "cloud/store/store_business.h"

namespace cloud {

const char *StoreBusiness::sqlExpression() {
    return "CASE WHEN left(path, 9) = 'business_' AND length(split_part(path, '/', 1)) > 9 "
           "AND split_part(path, '/', 2) <> '' "
           "THEN split_part(path, '/', 1) || '/' || split_part(path, '/', 2) ELSE '' END";
}

}  // namespace cloud
