; The till's per-user installer: no administrator rights, everything under the user's own
; LocalAppData\Programs and HKCU. The data folder (RoamingAppData\quillmark.poste) and the logs
; (LocalAppData\quillmark.poste) are the station's: neither the installer nor its uninstaller
; touches them, so a newer version installed over an older one keeps them.
;   makensis -DVERSION=X.Y.Z -DDOSSIER=<build-windows> -DSORTIE=<setup.exe> installateur.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUIT "Quillmark Poste"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\quillmark.poste"
!define CLE_LIEN "Software\Classes\quillmark"
; The WebView2 runtime's client key, per machine and per user.
!define CLE_RUNTIME "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define ADRESSE_RUNTIME "https://go.microsoft.com/fwlink/p/?LinkId=2124703"

Name "${PRODUIT}"
OutFile "${SORTIE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUIT}"
ShowInstDetails nevershow

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; A runtime is present when its client key names a version, per machine (64 or 32-bit view) or per user.
Function VerifierRuntime
  SetRegView 64
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${CLE_RUNTIME}" "pv"
  StrCmp $0 "" 0 present
  ReadRegStr $0 HKLM "SOFTWARE\${CLE_RUNTIME}" "pv"
  StrCmp $0 "" 0 present
  ReadRegStr $0 HKCU "Software\${CLE_RUNTIME}" "pv"
  StrCmp $0 "" 0 present
  DetailPrint "Microsoft Edge WebView2 Runtime absent : ${ADRESSE_RUNTIME}"
  MessageBox MB_OK|MB_ICONEXCLAMATION "Le poste Quillmark a besoin de Microsoft Edge WebView2 Runtime, absent de cet ordinateur : installez-le depuis ${ADRESSE_RUNTIME} avant de lancer le poste." /SD IDOK
  present:
FunctionEnd

Section "Poste"
  SetOutPath "$INSTDIR"
  File "${DOSSIER}/quillmark-poste.exe"
  File "${DOSSIER}/poste-commande.exe"
  File "${DOSSIER}/WebView2Loader.dll"
  WriteUninstaller "$INSTDIR\desinstaller.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUIT}.lnk" "$INSTDIR\quillmark-poste.exe"

  WriteRegStr HKCU "${CLE_LIEN}" "" "URL:${PRODUIT}"
  WriteRegStr HKCU "${CLE_LIEN}" "URL Protocol" ""
  WriteRegStr HKCU "${CLE_LIEN}\DefaultIcon" "" "$INSTDIR\quillmark-poste.exe,0"
  WriteRegStr HKCU "${CLE_LIEN}\shell\open\command" "" '"$INSTDIR\quillmark-poste.exe" "%1"'

  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "${PRODUIT}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "Quillmark"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\quillmark-poste.exe"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1

  Call VerifierRuntime
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\quillmark-poste.exe"
  Delete "$INSTDIR\poste-commande.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUIT}.lnk"
  DeleteRegKey HKCU "${CLE_LIEN}"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
