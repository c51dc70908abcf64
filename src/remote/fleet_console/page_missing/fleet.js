// The page is missing: nothing to run.
