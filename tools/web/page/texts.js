// The page's own texts in each language the page is built with. A language the table lacks, or
// a text it lacks, is shown in English.
var PageTexts = {
  cs: {
    name: 'Čeština',
    title: 'Kelvora',
    language: 'Jazyk',
    soundOn: 'Zvuk: zapnutý',
    soundOff: 'Zvuk: vypnutý',
    fullScreen: 'Celá obrazovka',
    leaveFullScreen: 'Zpět do okna',
    help: 'Myš: nabídky a obchod · šipky nebo H J K L: chůze · Z nebo mezerník: střelba · ' +
          'Alt+Enter: celá obrazovka · Esc: konec',
    loading: 'Načítání…',
    again: 'Stiskněte klávesu pro novou hru',
    failed: 'Hru se nepodařilo spustit',
    version: 'verze',
    walk: 'Chůze',
    fire: 'Palba'
  },
  en: {
    name: 'English',
    title: 'Kelvora',
    language: 'Language',
    soundOn: 'Sound: on',
    soundOff: 'Sound: off',
    fullScreen: 'Full screen',
    leaveFullScreen: 'Leave full screen',
    help: 'Mouse: menus and armoury · arrows or H J K L: walk · Z or Space: fire · ' +
          'Alt+Enter: full screen · Esc: quit',
    loading: 'Loading…',
    again: 'Press a key for a new game',
    failed: 'The game could not start',
    version: 'version',
    walk: 'Walk',
    fire: 'Fire'
  },
  sk: {
    name: 'Slovenčina',
    title: 'Kelvora',
    language: 'Jazyk',
    soundOn: 'Zvuk: zapnutý',
    soundOff: 'Zvuk: vypnutý',
    fullScreen: 'Celá obrazovka',
    leaveFullScreen: 'Späť do okna',
    help: 'Myš: ponuky a zbrojnica · šípky alebo H J K L: chôdza · Z alebo medzerník: streľba · ' +
          'Alt+Enter: celá obrazovka · Esc: koniec',
    loading: 'Načítava sa…',
    again: 'Stlačte kláves pre novú hru',
    failed: 'Hru sa nepodarilo spustiť',
    version: 'verzia',
    walk: 'Chôdza',
    fire: 'Paľba'
  },
  pl: {
    name: 'Polski',
    title: 'Kelvora',
    language: 'Język',
    soundOn: 'Dźwięk: włączony',
    soundOff: 'Dźwięk: wyłączony',
    fullScreen: 'Pełny ekran',
    leaveFullScreen: 'Wróć do okna',
    help: 'Mysz: menu i zbrojownia · strzałki lub H J K L: chód · Z lub spacja: strzał · ' +
          'Alt+Enter: pełny ekran · Esc: koniec',
    loading: 'Wczytywanie…',
    again: 'Naciśnij klawisz, aby zacząć nową grę',
    failed: 'Nie udało się uruchomić gry',
    version: 'wersja',
    walk: 'Chód',
    fire: 'Ogień'
  },
  de: {
    name: 'Deutsch',
    title: 'Kelvora',
    language: 'Sprache',
    soundOn: 'Ton: an',
    soundOff: 'Ton: aus',
    fullScreen: 'Vollbild',
    leaveFullScreen: 'Vollbild verlassen',
    help: 'Maus: Menüs und Waffenkammer · Pfeiltasten oder H J K L: gehen · Z oder Leertaste: ' +
          'schießen · Alt+Enter: Vollbild · Esc: beenden',
    loading: 'Wird geladen…',
    again: 'Für ein neues Spiel eine Taste drücken',
    failed: 'Das Spiel konnte nicht gestartet werden',
    version: 'Version',
    walk: 'Gehen',
    fire: 'Feuer'
  }
};

// A browser language the page is not built with, and the built one its speakers read best.
var PageLanguageStandIns = { sk: 'cs' };
