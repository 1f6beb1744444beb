// Carries the shared precompiled Qt headers; every other target reuses them.
