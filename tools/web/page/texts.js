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
    help: 'Mouse: menus and shop · arrows or H J K L: walk · Z or Space: fire · ' +
          'Alt+Enter: full screen · Esc: quit',
    loading: 'Loading…',
    again: 'Press a key for a new game',
    failed: 'The game could not start',
    version: 'version',
    walk: 'Walk',
    fire: 'Fire'
  }
};

// A browser language the page is not built with, and the built one its speakers read best.
var PageLanguageStandIns = { sk: 'cs' };
