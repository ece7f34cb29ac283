; The till's per-user installer: no administrator rights, everything under the user's own
; LocalAppData\Programs and HKCU. The data folder (RoamingAppData\quillmark.poste) and the logs
; (LocalAppData\quillmark.poste) are the station's: neither the installer nor its uninstaller
; touches them, so a newer version installed over an older one keeps them. The station's updater
; runs it as `setup.exe /S /D=<the running program's folder>`, while the till still runs.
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

; Windows lets the file of a running program (or a loaded library) be renamed, never replaced: the
; new file is written under another name, the one in place moved aside, and the new one renamed in.
; What was moved aside goes once nothing runs it: at once, or at the next installation. When a file
; cannot be put in place, the one that was there goes back and the installation stops (code 2).
!macro Poser FICHIER ID
  Delete "$INSTDIR\${FICHIER}.ancien"
  ClearErrors
  File "/oname=${FICHIER}.nouveau" "${DOSSIER}/${FICHIER}"
  IfErrors echec_${ID}
  IfFileExists "$INSTDIR\${FICHIER}" 0 +3
  Rename "$INSTDIR\${FICHIER}" "$INSTDIR\${FICHIER}.ancien"
  IfErrors echec_${ID}
  Rename "$INSTDIR\${FICHIER}.nouveau" "$INSTDIR\${FICHIER}"
  IfErrors 0 pose_${ID}
  Rename "$INSTDIR\${FICHIER}.ancien" "$INSTDIR\${FICHIER}"
  echec_${ID}:
  Delete "$INSTDIR\${FICHIER}.nouveau"
  DetailPrint "${FICHIER} n'a pas pu être remplacé"
  Abort
  pose_${ID}:
  Delete "$INSTDIR\${FICHIER}.ancien"
!macroend

Section "Poste"
  SetOutPath "$INSTDIR"
  !insertmacro Poser quillmark-poste.exe poste
  !insertmacro Poser poste-commande.exe commande
  !insertmacro Poser WebView2Loader.dll chargeur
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
  Delete "$INSTDIR\*.ancien"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUIT}.lnk"
  DeleteRegKey HKCU "${CLE_LIEN}"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
SectionEnd
