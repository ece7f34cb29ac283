/// <reference types="vite/client" />
// Deployment configuration read at build time (environment variables of the same names as the CMake
// cache entries).
interface ImportMetaEnv {
  readonly POSTE_SERVICE_URL?: string;
  readonly POSTE_SERVICE_CLE?: string;
  readonly POSTE_SITE_URL?: string;
}
