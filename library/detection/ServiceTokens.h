// SPDX-License-Identifier: GPL-3.0-or-later
// Access tokens of well-known services, told by the prefix each service puts in
// front of them: Docker ("dckr_pat_", "dckr_oat_"), GitLab ("glpat-", "glptt-",
// "gldt-", "glrt-", "glcbt-", "glsoat-"), npm ("npm_"), PyPI ("pypi-"), Hugging
// Face ("hf_"), Shopify ("shpat_", "shpca_", "shppa_", "shpss_"), DigitalOcean
// ("dop_v1_", "doo_v1_", "dor_v1_"), Stripe webhooks ("whsec_"), RubyGems
// ("rubygems_"), Linear ("lin_api_"), Sentry ("sntrys_", "sntryu_"), Postman
// ("PMAK-"), age ("AGE-SECRET-KEY-1"), Google OAuth clients ("GOCSPX-"), New Relic
// ("NRAK-"), Figma ("figd_") and Grafana ("glsa_").
//
// A token is its prefix, not preceded by an ASCII letter, digit, "_" or "-",
// followed by the longest run of the characters the service uses, at least as
// many as its shortest token has. The prefix alone tells the token: it is a
// credential whatever its letters look like, also where the long-token rule would
// read it as a program identifier ("dckr_pat_..." is snake case). serviceTokens()
// gives every match of the first pattern, then of the second and so on, each
// pattern searched from the end of its previous match, as the patterns of
// serviceTokenPatterns() find them; `screened` mode finds them with one pass of
// prefix tests, `plain` mode runs the patterns.
#pragma once

#include <unicode/regex.h>

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

std::vector<Utf16Range> serviceTokens(std::u16string_view text, ScanMode mode);

const std::vector<const icu::RegexPattern*>& serviceTokenPatterns();

}  // namespace velquin
